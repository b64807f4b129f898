// The application framework of the suite's windowed programs, over Qt 6.
#pragma once

#include "akcolumnlists.h"
#include "akcommand.h"
#include "akdialog.h"
#include "akdoc.h"
#include "akframe.h"
#include "akhelp.h"
#include "akindicators.h"
#include "akprint.h"
#include "aksystem.h"
#include "aktext.h"
#include "akui.h"
