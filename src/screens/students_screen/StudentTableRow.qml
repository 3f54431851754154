import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// One pupil of the wide table; writers get the registration button, other readers a dash.
Rectangle {
    id: tableRow
    objectName: "studentTableRow"

    property string fullName
    property string matricule
    property string classText
    property bool canWrite: false
    property bool last: false
    signal register()

    implicitHeight: 56
    color: "transparent"

    // Rounded at the bottom only on the last row, where the table's card ends.
    Item {
        anchors.fill: parent
        clip: true

        Rectangle {
            y: tableRow.last ? 0 : -radius
            width: parent.width
            height: parent.height + (tableRow.last ? radius : 2 * radius)
            radius: 16
            color: "white"
        }
    }

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.fieldBorder
    }

    StudentTableCells {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        nameText: tableRow.fullName
        matriculeText: tableRow.matricule
        classText: tableRow.classText
        actionItem: tableRow.canWrite ? registerButton : dash
    }

    Component {
        id: registerButton

        ToolButton {
            objectName: "studentRegisterButton"
            ToolTip.visible: hovered
            ToolTip.text: "Inscrire"
            // One such button per pupil: each says whom it registers.
            Accessible.name: ToolTip.text + " " + tableRow.fullName
            contentItem: MaterialIcon { name: "how_to_reg"; iconStyle: "outlined"; color: Theme.palette.primary }
            onClicked: tableRow.register()
        }
    }

    Component {
        id: dash

        Label {
            objectName: "studentActionDash"
            text: "—"
            color: Theme.mutedText
        }
    }
}
