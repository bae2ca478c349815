// The "Printer" choice list as the chooser shows it; the codes and labels
// themselves live below every screen that shows or opens a printer.
#pragma once

#include "error_ck/printer_list.h"
