import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// Grades of one evaluation, or the roll call of one day, for a whole class at once. Pushed by the
// module record list: pops with true when the batch was kept offline, false when the server took
// it, and with no result on the back action.
Page {
    id: screen
    objectName: "classBatchEntryScreen"

    required property SessionController session
    property string moduleKey

    readonly property int sidePadding: Breakpoints.reached(Window.width, 900) ? 24 : 16

    ClassBatchEntryScreenState {
        id: entryState
        objectName: "batchEntryState"
        session: screen.session
        moduleKey: screen.moduleKey
        onSaved: queued => Navigation.pop(queued)
    }

    background: Rectangle {
        color: Theme.pageBackground
    }

    header: ToolBar {
        Material.background: Theme.pageBackground
        Material.elevation: 0
        implicitHeight: 64

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Theme.spacing2XS
            anchors.rightMargin: Theme.spacing2XL
            spacing: Theme.spacing2XS

            ScreenBackButton {
                objectName: "batchEntryBack"
            }

            AppText {
                objectName: "batchEntryTitle"
                Layout.fillWidth: true
                Layout.leftMargin: Navigation.canPop ? 0 : 12
                text: entryState.title
                color: Theme.titleText
                textStyle: Theme.title
                elide: Text.ElideRight
            }
        }
    }

    CircularProgress {
        objectName: "batchEntrySpinner"
        anchors.centerIn: parent
        width: 40
        height: 40
        visible: entryState.loading
        color: Theme.palette.primary
    }

    ColumnLayout {
        anchors.fill: parent
        visible: !entryState.loading
        spacing: 0

        ListView {
            id: pupils
            objectName: "batchPupilList"

            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: entryState.hasTeaching ? entryState.rows : null
            readonly property real innerWidth: width - 2 * screen.sidePadding

            header: ColumnLayout {
                x: screen.sidePadding
                width: pupils.innerWidth
                spacing: Theme.spacingXL

                Item { implicitHeight: 2 }

                BatchEntryChoice {
                    objectName: "teachingChoice"
                    Layout.fillWidth: true
                    label: "Classe et matière"
                    options: entryState.teachingLabels
                    currentIndex: entryState.teachingIndex
                    enabled: !entryState.saving
                    onActivated: index => entryState.chooseTeaching(index)
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spacingS

                    AppText {
                        objectName: "batchDateText"
                        Layout.fillWidth: true
                        text: "Date : " + entryState.dateText
                        color: Theme.titleText
                        textStyle: Theme.lead
                    }

                    Button {
                        objectName: "batchDateButton"
                        text: "Modifier"
                        flat: true
                        enabled: !entryState.saving
                        onClicked: entryState.pickDate()
                    }
                }

                BatchEntryChoice {
                    objectName: "evaluationTypeChoice"
                    visible: entryState.isNotes
                    Layout.fillWidth: true
                    label: "Type d evaluation"
                    options: entryState.evaluationTypeLabels
                    currentIndex: entryState.evaluationTypeIndex
                    enabled: !entryState.saving
                    onActivated: index => entryState.selectEvaluationType(index)
                }

                BatchEntryChoice {
                    objectName: "academicPeriodChoice"
                    visible: entryState.isNotes
                    Layout.fillWidth: true
                    label: "Periode academique"
                    options: entryState.academicPeriodLabels
                    currentIndex: entryState.academicPeriodIndex
                    enabled: !entryState.saving
                    onActivated: index => entryState.selectAcademicPeriod(index)
                }

                RowLayout {
                    visible: !entryState.isNotes
                    Layout.fillWidth: true
                    spacing: Theme.spacingS

                    Button {
                        objectName: "allPresentButton"
                        text: "Tous présents"
                        enabled: !entryState.saving
                        onClicked: entryState.markAllPresent()
                    }

                    Button {
                        objectName: "allAbsentButton"
                        text: "Tous absents"
                        enabled: !entryState.saving
                        onClicked: entryState.markAllAbsent()
                    }
                }

                Label {
                    objectName: "batchNoTeaching"
                    visible: !entryState.hasTeaching
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.spacingL
                    text: "Choisissez une classe et une matière."
                    color: Theme.mutedText
                    wrapMode: Text.WordWrap
                }

                Item { implicitHeight: 4 }
            }

            delegate: BatchEntryPupilRow {
                x: screen.sidePadding
                width: pupils.innerWidth
                batchState: entryState
                last: index === pupils.count - 1
            }

            footer: Item {
                width: pupils.width
                height: 16
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.fieldBorder
        }

        Button {
            id: saveButton

            objectName: "batchSaveButton"
            Layout.fillWidth: true
            Layout.margins: screen.sidePadding
            Layout.topMargin: Theme.spacingL
            highlighted: true
            enabled: entryState.canSave
            text: entryState.saveLabel
            onClicked: entryState.save()

            contentItem: Item { // qmllint disable deferred-property-id
                implicitWidth: saveRow.implicitWidth
                implicitHeight: saveRow.implicitHeight

                Row {
                    id: saveRow
                    anchors.centerIn: parent
                    spacing: Theme.spacingS

                    Item {
                        width: 20
                        height: 20
                        anchors.verticalCenter: parent.verticalCenter

                        MaterialIcon {
                            anchors.centerIn: parent
                            visible: !entryState.saving
                            name: "save"
                            size: 20
                            color: saveLabel.color
                        }

                        CircularProgress {
                            objectName: "batchSaveSpinner"
                            anchors.fill: parent
                            strokeWidth: 2
                            visible: entryState.saving
                            color: saveLabel.color
                        }
                    }

                    Label {
                        id: saveLabel
                        anchors.verticalCenter: parent.verticalCenter
                        text: saveButton.text
                        font.weight: Font.DemiBold
                        color: saveButton.enabled ? saveButton.Material.primaryHighlightedTextColor
                                                  : saveButton.Material.hintTextColor
                        // Read out as the name of the button it draws.
                        Accessible.ignored: true
                    }
                }
            }
        }
    }
}
