import QtQuick
import QtQuick.Controls
import Quillmar

ToolButton {
    id: button
    objectName: "backButton"

    ToolTip.visible: hovered
    ToolTip.text: "Retour"
    Accessible.name: "Retour"

    contentItem: MaterialIcon {
        name: "arrow_back"
        color: Theme.titleText
    }
}
