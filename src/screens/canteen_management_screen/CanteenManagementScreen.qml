import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// The canteen's daily menus, monthly subscriptions and meal check-ins in three tabs, with one
// "Ajouter" action that leads to the three forms.
Page {
    id: screen
    objectName: "canteenManagementScreen"

    required property SessionController session
    readonly property bool wide: Breakpoints.reached(Window.width, 900)
    // Below the last row, room for the floating button and its margin, so that it covers no row.
    readonly property real fabRoom: 56 + 2 * Theme.spacing3XL

    CanteenManagementScreenState {
        id: canteenState
        objectName: "canteenState"
        session: screen.session
    }

    background: Rectangle {
        color: Theme.pageBackground
    }

    header: ToolBar {
        objectName: "canteenAppBar"
        Material.background: Theme.pageBackground
        Material.elevation: 0
        implicitHeight: bar.implicitHeight

        ColumnLayout {
            id: bar
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 64
                Layout.leftMargin: Theme.spacing2XS
                Layout.rightMargin: Theme.spacing2XL
                spacing: Theme.spacing2XS

                ScreenBackButton {
                    objectName: "canteenBack"
                }

                AppText {
                    objectName: "canteenTitle"
                    Layout.fillWidth: true
                    Layout.leftMargin: Navigation.canPop ? 0 : 12
                    text: "Gestion de la cantine"
                    color: Theme.titleText
                    textStyle: Theme.title
                    elide: Text.ElideRight
                }

                Button {
                    objectName: "canteenAddButton"
                    visible: screen.wide
                    enabled: !canteenState.submitting
                    highlighted: true
                    // Drawn by the row below; the text names the button for screen readers.
                    text: "Ajouter"
                    contentItem: Row {
                        spacing: Theme.spacingS
                        MaterialIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "add"
                            size: 20
                            color: "white"
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Ajouter"
                            color: "white"
                            font.family: Theme.fontFamily
                            font.weight: Font.DemiBold
                            // Read out as the name of the button it draws.
                            Accessible.ignored: true
                        }
                    }
                    onClicked: canteenState.showActions()
                }
            }

            TabBar {
                id: tabs
                objectName: "canteenTabs"
                Layout.fillWidth: true
                Material.background: Theme.pageBackground

                Repeater {
                    model: ["Menus", "Abonnements", "Pointages"]

                    TabButton {
                        required property int index
                        required property string modelData

                        objectName: "canteenTab" + index
                        text: modelData
                        font.family: Theme.fontFamily
                    }
                }
            }
        }
    }

    AdaptivePageBody {
        anchors.fill: parent
        maxWidth: 1320

        ColumnLayout {
            spacing: Theme.spacingS

            ProgressBar {
                objectName: "canteenProgress"
                Layout.fillWidth: true
                visible: canteenState.loading
                indeterminate: true
            }

            AppText {
                objectName: "canteenError"
                Layout.fillWidth: true
                Layout.leftMargin: screen.wide ? 0 : 16
                Layout.rightMargin: screen.wide ? 0 : 16
                visible: canteenState.error !== ""
                text: canteenState.error
                color: Theme.scheme.error
                wrapMode: Text.Wrap
            }

            AppText {
                objectName: "canteenSubtitle"
                Layout.fillWidth: true
                visible: screen.wide
                text: "Pilotage des repas, abonnements et pointages"
                color: Theme.mutedText
                textStyle: Theme.lead
                wrapMode: Text.Wrap
            }

            StackLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: tabs.currentIndex

                CanteenRecordList {
                    objectName: "canteenMenusList"
                    bottomMargin: addFab.visible ? screen.fabRoom : 0
                    rows: canteenState.menus
                    loading: canteenState.loading
                    emptyText: "Aucun menu enregistré."
                    onRefresh: function () { return canteenState.load() }
                }

                CanteenRecordList {
                    objectName: "canteenSubscriptionsList"
                    bottomMargin: addFab.visible ? screen.fabRoom : 0
                    rows: canteenState.subscriptions
                    loading: canteenState.loading
                    emptyText: "Aucun abonnement enregistré."
                    onRefresh: function () { return canteenState.load() }
                }

                CanteenRecordList {
                    objectName: "canteenAttendancesList"
                    bottomMargin: addFab.visible ? screen.fabRoom : 0
                    rows: canteenState.attendances
                    loading: canteenState.loading
                    emptyText: "Aucun repas pointé."
                    onRefresh: function () { return canteenState.load() }
                }
            }
        }
    }

    RoundButton {
        id: addFab
        objectName: "canteenAddFab"
        visible: !screen.wide
        enabled: !canteenState.submitting
        text: "Ajouter"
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
                text: "Ajouter"
                color: "white"
                font.weight: Font.DemiBold
                textStyle: Theme.lead
                // Read out as the name of the button it draws.
                Accessible.ignored: true
            }
        }
        onClicked: canteenState.showActions()
    }
}
