// ChoiceList: the list box of a single choice. In single-selection mode
// the user moves the choice from line to line (click, keys) but cannot
// empty it: a Ctrl-click on the chosen line and a click on the room below
// the lines leave the chosen line chosen, so that the buttons beside the
// list always act on the line shown chosen. The program itself may still
// clear the choice (setCurrentRow(-1), clearSelection()). In any other
// selection mode it is a plain QListWidget.
#pragma once

#include <QListWidget>

namespace appkit {

class ChoiceList : public QListWidget {
public:
    explicit ChoiceList(QWidget* parent = nullptr) : QListWidget(parent) {}

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;
};

}  // namespace appkit
