const char* const kForms[] = {"frmArea (cruised)"};
TEST(FormsWalk, EveryNumericBoxHoldsWhatWasTyped) {}
