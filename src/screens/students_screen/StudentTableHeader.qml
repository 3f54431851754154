import QtQuick
import QtQuick.Layouts
import Quillmar

// The column titles of the pupils table, the top of the card that StudentTableRow continues.
Rectangle {
    id: tableHeader

    implicitHeight: 48
    radius: 16
    color: "white"

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: parent.radius
        color: parent.color
    }

    StudentTableCells {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        header: true
        nameText: "Élève"
        matriculeText: "Matricule"
        classText: "Classe"
        actionItem: Component {
            AppText {
                text: "Action"
                color: Theme.mutedText
                textStyle: Theme.caption
                font.weight: Font.DemiBold
            }
        }
    }
}
