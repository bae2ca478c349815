// The store's part of the machine.
#include "store/store_context.h"

#include "platform/platform.h"

namespace ks {

StoreContext::StoreContext(Platform& pf) : files(pf.files), clock(pf.clock), host(&pf) {}

}  // namespace ks
