import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// The registrations with their synchronisation state, and the registration conflicts that wait for
// a decision. Opened as a bottom sheet; it closes only by the user's gesture (drag or press outside).
Item {
    id: sheet
    objectName: "registrationJournalSheet"

    required property SessionController session

    // The sheet frame adds its own 44 px of padding around this item: 82% of the window in all.
    implicitHeight: Math.max(0, Math.round(Window.height * 0.82) - 44)
    implicitWidth: 640

    RegistrationJournalSheetState {
        id: journal
        objectName: "registrationJournalState"
        session: sheet.session
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spacingS

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingS

            AppText {
                objectName: "registrationJournalTitle"
                Layout.fillWidth: true
                text: "Inscriptions : synchronisation"
                color: Theme.titleText
                textStyle: Theme.title
                elide: Text.ElideRight
            }

            ToolButton {
                id: refreshButton
                objectName: "registrationJournalRefresh"
                enabled: !journal.loading
                ToolTip.visible: hovered
                ToolTip.text: "Actualiser"
                Accessible.name: ToolTip.text
                contentItem: MaterialIcon {
                    name: "refresh"
                    color: refreshButton.enabled ? Theme.titleText : Theme.mutedText
                }
                onClicked: journal.refresh()
            }
        }

        AppText {
            Layout.fillWidth: true
            text: "Les opérations en attente sont conservées sur cet appareil. Les conflits demandent une décision explicite."
            color: Theme.mutedText
            wrapMode: Text.WordWrap
        }

        AppText {
            objectName: "registrationJournalError"
            visible: journal.error !== ""
            Layout.fillWidth: true
            text: journal.error
            color: Theme.scheme.error
            wrapMode: Text.WordWrap
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            CircularProgress {
                objectName: "registrationJournalSpinner"
                visible: journal.loading
                anchors.centerIn: parent
                width: 40
                height: 40
                color: Theme.palette.primary
            }

            ListView {
                id: list
                objectName: "registrationJournalList"
                anchors.fill: parent
                visible: !journal.loading
                clip: true
                spacing: Theme.spacing2XS
                model: journal.registrations

                header: ColumnLayout {
                    width: list.width
                    spacing: Theme.spacingM

                    AppText {
                        objectName: "registrationConflictHeading"
                        visible: journal.conflicts.count > 0
                        Layout.topMargin: Theme.spacingS
                        text: journal.conflictHeading
                        color: Theme.titleText
                        textStyle: Theme.cardTitle
                    }

                    // The cards sit in a positioner, not straight in the layout: a layout that loses a
                    // card made by a repeater while the list moves its header can still reach for the
                    // destroyed card and crash.
                    Column {
                        Layout.fillWidth: true
                        visible: conflictCards.count > 0
                        spacing: Theme.spacingM

                        Repeater {
                            id: conflictCards

                            model: journal.conflicts

                            RegistrationJournalConflictCard {
                                width: parent ? parent.width : 0
                                onDecided: function (operationId, mergeLocal) {
                                    journal.resolve(operationId, mergeLocal ? RegistrationJournalSheetState.MergeLocal
                                                                            : RegistrationJournalSheetState.KeepServer)
                                }
                            }
                        }
                    }

                    AppText {
                        objectName: "registrationHistoryHeading"
                        Layout.topMargin: Theme.spacingS
                        Layout.bottomMargin: Theme.spacing2XS
                        text: "Historique local"
                        color: Theme.titleText
                        textStyle: Theme.cardTitle
                    }

                    AppText {
                        objectName: "registrationHistoryEmpty"
                        visible: journal.registrations.count === 0
                        Layout.fillWidth: true
                        Layout.topMargin: Theme.spacing4XL
                        horizontalAlignment: Text.AlignHCenter
                        text: "Aucune inscription enregistrée sur cet appareil."
                        color: Theme.mutedText
                        wrapMode: Text.WordWrap
                    }
                }

                delegate: RegistrationJournalRow {
                    width: list.width
                }
            }
        }
    }
}
