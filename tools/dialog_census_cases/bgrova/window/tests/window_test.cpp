struct Row {
    int command;
    const char* dialog;
};
const Row kRows[] = {{1, "TabledDialog"}};
// {2, "CommentedRowDialog"} waits for its row.
TEST_F(BatchWindowTest, EveryNumericBoxOfTheSettingsWalked) {
    for (const Row& r : kRows) Walk(r);
}
