// The planted walk of "wingrova": the listed dialogs; CommentedDialog is
// named in this comment only, and BgrovaOnlyDialog is bgrova's.
namespace {

// A table of rows, reached from the walk through the function that returns it.
std::vector<WalkedDialog> Rows() {
    return {
        {"Tabled", [] { return std::make_unique<RowDialog>(); }},
        // {"Quoted", [] { return std::make_unique<QuotedDialog>(); }},  a row taken out
    };
}
std::vector<WalkedDialog> AllRows() { return Rows(); }

// Rows no walk over the boxes reaches.
std::vector<WalkedDialog> WithoutBoxes() {
    return {{"Unreached", [] { return std::make_unique<UnreachedDialog>(); }}};
}

}  // namespace

TEST_F(DialogWalk, EveryNumericBoxHoldsWhatWasTyped) {
    auto a = std::make_unique<ListedDialog>();
    WalkedDerived b;
    RowWalkedDialog r;
    DeepRowsA deep;
    RateWalked rate;
    PlantedRowsWalked planted;
    NestedWalkedDialog nested;
    const char* other = "BgrovaOnlyDialog";
    for (const WalkedDialog& d : AllRows()) WalkDialog(d);  // not "CommentedDialog" either
}

// Another test of the walk's suite, over no box: its dialogs are not walked.
TEST_F(DialogWalk, DialogsWithoutNumericBoxesKeepEveryByte) {
    for (const WalkedDialog& d : WithoutBoxes()) CloseWithOk(d);
    OtherTestDialog c;
}
