// The planted walk of "wingrova": the listed dialogs; CommentedDialog is
// named in this comment only, and BgrovaOnlyDialog is bgrova's.
TEST_F(DialogWalk, EveryNumericBoxHoldsWhatWasTyped) {
    auto a = std::make_unique<ListedDialog>();
    WalkedDerived b;
    const char* other = "BgrovaOnlyDialog";
}
