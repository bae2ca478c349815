// The "Printer" choice list lives below the screens that show it and the
// manual's print: error_ck/printer_list.h.
#pragma once

#include "error_ck/printer_list.h"
