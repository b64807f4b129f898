// "frmPrice" has no row yet.
const char* const kForms[] = {"frmArea (cruised)"};
TEST(FormsWalk, EveryNumericBoxHoldsWhatWasTyped) {
    for (const char* f : kForms) walk(f);
}
// Walks the input boxes asked by DaysCmd, WeeksCmd and the free function AskMonths; no other
// PlannerModel command is walked here.
TEST(FormsWalk, EveryInputBoxHoldsWhatWasTyped) {
    walkInput([](PlannerModel& m) { m.DaysCmd(); });
    walkInput([](PlannerModel& m) { m.WeeksCmd(); });
    walkInput([](Ui& ui) { AskMonths(ui); });
}
