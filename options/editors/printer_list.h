// The "Printer" choice list (chooser list "p") lives below the screens that
// show it and the manual's print: error_ck/printer_list.h.
#pragma once

#include "error_ck/printer_list.h"
