/*
 * Declares CheckLimit, which HelperDialog::Ok uses to test an edit's text.
 */
#pragma once

#include <string>

bool CheckLimit(const std::string& text);
