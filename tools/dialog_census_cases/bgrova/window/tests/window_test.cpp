struct Row {
    int command;
    const char* dialog;
};
const Row kRows[] = {{1, "TabledDialog"}};
TEST_F(BatchWindowTest, EveryNumericBoxOfTheSettingsWalked) {}
