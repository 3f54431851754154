import QtQuick
import QtQuick.Controls
import Quillmar

// "Enfant suivi": one chip per child, the followed one selected; tapping any chip, the selected
// one included, asks for that child.
Column {
    id: selector

    property RowListModel students: null
    property var selectedId: null
    signal chosen(var studentId)

    spacing: Theme.spacingM

    component StudentChip: Control {
        id: chip

        property string label
        property string initials
        property bool selected: false
        signal clicked()

        implicitHeight: 36
        implicitWidth: chipRow.implicitWidth + 20
        hoverEnabled: true
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.checked: selected

        background: Rectangle {
            radius: 18
            color: chip.selected ? Theme.palette.container : (chipMouse.containsMouse ? Theme.hoverFill : "white")
            border.width: chip.selected ? 0 : 1
            border.color: Theme.fieldBorder
        }

        contentItem: Item { // qmllint disable deferred-property-id
            Row {
                id: chipRow

                anchors.centerIn: parent
                spacing: Theme.spacingS

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 26
                    height: 26
                    radius: 13
                    color: chip.selected ? Theme.palette.primary : Theme.palette.soft

                    Text {
                        anchors.centerIn: parent
                        text: chip.initials
                        color: chip.selected ? "white" : Theme.palette.deep
                        font.family: Theme.fontFamily
                        font.pixelSize: 11
                        font.weight: Font.Bold
                        // The child's initials, beside the full name the chip is named by.
                        Accessible.ignored: true
                    }
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: chip.label
                    color: chip.selected ? Theme.palette.onContainer : Theme.titleText
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    // Read out as the chip's own name.
                    Accessible.ignored: true
                }
            }
        }

        MouseArea {
            id: chipMouse

            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: chip.clicked()
        }
    }

    AppText {
        text: "Enfant suivi"
        color: Theme.titleText
        textStyle: Theme.cardTitle
    }

    ListView {
        objectName: "portalStudentChips"
        width: selector.width
        height: 36
        orientation: ListView.Horizontal
        spacing: Theme.spacingS
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: selector.students

        delegate: StudentChip {
            required property int studentId
            required property string fullName
            required initials
            objectName: "portalStudentChip"
            label: fullName
            selected: selector.selectedId !== null && studentId === selector.selectedId
            onClicked: selector.chosen(studentId)
        }
    }
}
