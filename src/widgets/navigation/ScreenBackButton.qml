import QtQuick
import QtQuick.Controls
import Quillmar

// The arrow at the head of a screen that returns to the page below it; hidden when the screen is
// the first page. It carries its own name: the arrow alone says nothing to a screen reader.
ToolButton {
    visible: Navigation.canPop
    Accessible.name: "Retour"
    contentItem: MaterialIcon {
        name: "arrow_back"
        color: Theme.titleText
    }
    onClicked: Navigation.pop()
}
