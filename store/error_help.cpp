// The one table of what explains an error number: the help message for
// each error of the file and device layer.
#include "platform/files.h"
#include "store/help_numbers.h"

namespace ks {

namespace {

// The device errors of a printer or serial line (timeout, out of paper, ...).
constexpr int kFirstDeviceError = 22;
constexpr int kLastDeviceError = 29;

struct ErrorHelp {
  int low, high;  // error numbers low..high
  int message;
};

constexpr ErrorHelp kErrorHelp[] = {
    {kErrFileNotFound, kErrFileNotFound, msg::kFileNotFound},
    {kErrDiskNotReady, kErrDiskNotReady, msg::kDriveNotReady},
    {kErrDiskFull, kErrDiskFull, msg::kDiskFull},
    {kErrPermissionDenied, kErrPermissionDenied, msg::kAccessDenied},
    {kErrPathFileAccess, kErrPathFileAccess, msg::kCannotReplace},
    {kErrTooManyFiles, kErrTooManyFiles, msg::kTooManyFiles},
    {kErrDeviceIo, kErrDeviceIo, msg::kDiskProblem},
    {kErrBadFileNameOrNumber, kErrBadFileNameOrNumber, msg::kBadFileName},
    {kErrBadFileName, kErrBadFileName, msg::kBadFileName},
    {kErrPathNotFound, kErrPathNotFound, msg::kBadFileName},
    {kFirstDeviceError, kLastDeviceError, msg::kPrinterProblem},
};

}  // namespace

int ErrorHelpMessage(int error) {
  for (const ErrorHelp& e : kErrorHelp)
    if (error >= e.low && error <= e.high) return e.message;
  return msg::kHardwareProblem;
}

}  // namespace ks
