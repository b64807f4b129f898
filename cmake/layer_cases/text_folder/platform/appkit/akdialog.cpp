#include "akdialog.h"
#include "akviewevents.h"
#include "records.h"
