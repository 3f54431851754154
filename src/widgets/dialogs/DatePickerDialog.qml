import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// A calendar opened through Dialogs: completes with the chosen day (a Date at local midnight), or
// it is dismissed when cancelled. Days outside firstDate..lastDate cannot be chosen.
ColumnLayout {
    id: picker

    property var initialDate: new Date()
    property var firstDate: null
    property var lastDate: null
    readonly property DatePickerModel calendar: calendar

    spacing: Theme.spacingL
    implicitWidth: 328
    // Read by the dialog host: a calendar keeps its own width instead of a form's.
    readonly property bool fixedWidth: true

    DatePickerModel {
        id: calendar
    }

    Component.onCompleted: {
        if (firstDate)
            calendar.firstDate = firstDate
        if (lastDate)
            calendar.lastDate = lastDate
        calendar.selectedDate = initialDate ? initialDate : new Date()
    }

    AppText {
        text: "Select date"
        textStyle: Theme.footnote
        font.weight: Font.Medium
        color: Theme.mutedText
    }

    AppText {
        objectName: "dateHeadline"
        text: calendar.headline
        font.pixelSize: 32
        color: Theme.titleText
    }

    RowLayout {
        Layout.fillWidth: true

        AppText {
            objectName: "monthTitle"
            Layout.fillWidth: true
            text: calendar.monthTitle
            font.weight: Font.Medium
        }

        ToolButton {
            objectName: "previousMonth"
            enabled: calendar.canShowPrevious
            contentItem: MaterialIcon { name: "chevron_left"; color: parent.enabled ? Theme.titleText : Theme.mutedText }
            onClicked: calendar.showPrevious()
            Accessible.name: "Mois précédent"
        }

        ToolButton {
            objectName: "nextMonth"
            enabled: calendar.canShowNext
            contentItem: MaterialIcon { name: "chevron_right"; color: parent.enabled ? Theme.titleText : Theme.mutedText }
            onClicked: calendar.showNext()
            Accessible.name: "Mois suivant"
        }
    }

    GridLayout {
        columns: 7
        rowSpacing: Theme.spacing3XS
        columnSpacing: Theme.spacing3XS
        Layout.alignment: Qt.AlignHCenter

        Repeater {
            model: calendar.weekdayLabels

            AppText {
                required property string modelData

                Layout.preferredWidth: 44
                horizontalAlignment: Text.AlignHCenter
                text: modelData
                textStyle: Theme.footnote
                color: Theme.mutedText
            }
        }

        Repeater {
            model: calendar.days

            AbstractButton {
                id: cell

                required property var modelData

                objectName: modelData.day > 0 ? "day" + modelData.day : ""
                Layout.preferredWidth: 44
                Layout.preferredHeight: 40
                enabled: modelData.enabled
                onClicked: calendar.select(modelData.iso)
                // A blank cell before the first of the month is no control at all.
                Accessible.name: modelData.day > 0 ? String(modelData.day) : ""
                Accessible.ignored: modelData.day <= 0

                background: Rectangle {
                    anchors.centerIn: parent
                    width: 36
                    height: 36
                    radius: 18
                    visible: cell.modelData.day > 0
                    color: cell.modelData.selected ? Theme.palette.primary : "transparent"
                    border.width: cell.modelData.today && !cell.modelData.selected ? 1 : 0
                    border.color: Theme.palette.primary
                }

                contentItem: Label {
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: cell.modelData.day > 0 ? cell.modelData.day : ""
                    color: cell.modelData.selected ? "white" : Theme.titleText
                    opacity: cell.enabled ? 1 : 0.38
                }
            }
        }
    }

    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: Theme.spacingS

        Button {
            objectName: "cancelButton"
            text: "Cancel"
            flat: true
            onClicked: Dialogs.close()
        }

        Button {
            objectName: "okButton"
            text: "OK"
            flat: true
            onClicked: Dialogs.close(calendar.result)
        }
    }
}
