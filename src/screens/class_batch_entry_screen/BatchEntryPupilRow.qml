import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// One pupil of the class: name and matricule, then the grade field or the attendance choice.
// What is entered goes straight to the state's rows, which outlive this row.
Item {
    id: row

    required property int index
    required property string name
    required property string matricule
    required property string score
    required property int stateIndex
    property ClassBatchEntryScreenState batchState
    property bool last: false

    implicitHeight: content.implicitHeight + 20

    RowLayout {
        id: content

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacingL

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing3XS

            AppText {
                objectName: "pupilName" + row.index
                Layout.fillWidth: true
                text: row.name
                color: Theme.titleText
                textStyle: Theme.lead
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }

            AppText {
                Layout.fillWidth: true
                text: row.matricule
                color: Theme.mutedText
                textStyle: Theme.caption
                elide: Text.ElideRight
            }
        }

        TextField {
            objectName: "scoreField" + row.index
            visible: row.batchState ? row.batchState.isNotes : false
            Layout.preferredWidth: 110
            placeholderText: "Note"
            text: row.score
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            onTextEdited: row.batchState.rows.setScore(row.index, text)
        }

        ComboBox {
            objectName: "stateChoice" + row.index
            visible: row.batchState ? !row.batchState.isNotes : false
            Layout.preferredWidth: 150
            model: row.batchState ? row.batchState.attendanceLabels : []
            currentIndex: row.stateIndex
            onActivated: index => row.batchState.rows.setStateIndex(row.index, index)
        }
    }

    Rectangle {
        visible: !row.last
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.fieldBorder
    }
}
