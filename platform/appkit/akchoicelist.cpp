#include "akchoicelist.h"

namespace appkit {

QItemSelectionModel::SelectionFlags ChoiceList::selectionCommand(const QModelIndex& index, const QEvent* event) const {
    const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
    // Only what the user does (an event) is held back; a choice the program
    // makes comes without one.
    if (!event || selectionMode() != SingleSelection) return command;
    // Ctrl on the chosen line: Qt would take it out of the choice.
    if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)) return QItemSelectionModel::NoUpdate;
    // No line under the mouse (the room below the lines): Qt would clear.
    if (!index.isValid() && (command & QItemSelectionModel::Clear)) return QItemSelectionModel::NoUpdate;
    return command;
}

}  // namespace appkit
