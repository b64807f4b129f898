#include "aktext.h"
#include "../appkit/akdialog.h"
