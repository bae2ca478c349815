// The "Printer" choice list now lives with the chooser's other lists.
#pragma once

#include "options/editors/printer_list.h"
