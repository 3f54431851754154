import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// The school-orientation records of the pupils the user may see, one card per pupil and year.
// Administrators add records with "Dossier" and edit them from their cards; everyone else reads.
Page {
    id: screen
    objectName: "orientationScreen"

    required property SessionController session

    OrientationScreenState {
        id: orientationState
        objectName: "orientationState"
        session: screen.session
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
                objectName: "orientationBack"
            }

            AppText {
                objectName: "orientationTitle"
                Layout.fillWidth: true
                Layout.leftMargin: Navigation.canPop ? 0 : 12
                text: orientationState.title
                color: Theme.titleText
                textStyle: Theme.title
                elide: Text.ElideRight
            }
        }
    }

    AdaptivePageBody {
        anchors.fill: parent
        maxWidth: 1320

        RefreshableListView {
            id: list
            objectName: "orientationList"

            readonly property int sidePadding: Breakpoints.reached(Window.width, 900) ? 0 : 16

            // While the first records are awaited the spinner stands alone, without the list's texts.
            visible: orientationState.content === "list"
            onRefresh: function () { return orientationState.load() }
            spacing: Theme.spacingL
            model: orientationState.cards

            header: ColumnLayout {
                x: list.sidePadding
                width: list.width - 2 * list.sidePadding
                spacing: Theme.spacingL

                Item { implicitHeight: 4 }

                Label {
                    objectName: "orientationError"
                    Layout.fillWidth: true
                    visible: orientationState.error !== ""
                    text: orientationState.error
                    wrapMode: Text.Wrap
                    color: Theme.scheme.error
                }

                AppText {
                    objectName: "orientationIntro"
                    Layout.fillWidth: true
                    visible: !orientationState.canManage
                    text: "Consultez les projets, choix, recommandations et décisions communiqués par l’établissement."
                    wrapMode: Text.Wrap
                    color: Theme.mutedText
                    textStyle: Theme.lead
                }

                AppText {
                    objectName: "orientationEmpty"
                    Layout.fillWidth: true
                    Layout.topMargin: 32
                    visible: orientationState.showsEmpty
                    horizontalAlignment: Text.AlignHCenter
                    text: "Aucun dossier d’orientation disponible."
                    wrapMode: Text.Wrap
                    color: Theme.mutedText
                    textStyle: Theme.lead
                }
            }

            delegate: OrientationCard {
                required property int index

                x: list.sidePadding
                width: list.width - 2 * list.sidePadding
                canEdit: orientationState.canManage
                onEdit: orientationState.edit(index)
            }

            // Room below the last card, so that "Dossier" never hides its edit button.
            footer: Item {
                width: list.width
                implicitHeight: orientationState.canManage ? 96 : 24
            }
        }
    }

    CircularProgress {
        objectName: "orientationSpinner"
        anchors.centerIn: parent
        width: 40
        height: 40
        visible: orientationState.content === "spinner"
        color: Theme.palette.primary
    }

    RoundButton {
        id: addButton
        objectName: "orientationAddButton"
        text: "Dossier"
        visible: orientationState.canManage
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacing3XL
        highlighted: true
        radius: 16
        implicitHeight: 56
        leftPadding: Theme.spacing3XL
        rightPadding: Theme.spacing3XL
        contentItem: Row {
            spacing: Theme.spacingM
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "add"
                size: 22
                color: "white"
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: addButton.text
                color: "white"
                font.weight: Font.DemiBold
                textStyle: Theme.lead
                // Read out as the name of the button it draws.
                Accessible.ignored: true
            }
        }
        onClicked: orientationState.add()
    }
}
