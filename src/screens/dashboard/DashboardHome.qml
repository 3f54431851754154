import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// The first tab: welcome card, banners, the overview of the first figures and the quick actions.
// Pulling it down refreshes the dashboard.
Item {
    id: home

    required property SessionController session
    property bool desktop: false

    signal selectTab(int index)
    signal openModule(string key)

    readonly property var user: session.user

    function run(tab: int, moduleKey: string) {
        if (tab >= 0)
            home.selectTab(tab)
        else
            home.openModule(moduleKey)
    }

    DashboardHomeState {
        id: homeState
        objectName: "dashboardHomeState"
        session: home.session
    }

    RefreshableListView {
        id: list
        objectName: "dashboardHomeList"
        anchors.fill: parent
        model: 1
        Component.onCompleted: list.onRefresh = function () { return homeState.refresh() }

        delegate: Column {
            id: content
            x: home.desktop ? 42 : 20
            width: list.width - 2 * x
            topPadding: home.desktop ? 26 : 8
            bottomPadding: 32
            spacing: 18

            EntranceAnimation {
                width: content.width
                height: implicitHeight
                delay: 0

                Rectangle {
                    objectName: "welcomeCard"
                    implicitHeight: welcomeRow.implicitHeight + 44
                    radius: 24
                    clip: true
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: "white" }
                        GradientStop { position: 1; color: Theme.palette.soft }
                    }

                    Rectangle {
                        width: parent.width
                        height: 4
                        color: Theme.palette.primary
                    }

                    RowLayout {
                        id: welcomeRow
                        x: 22
                        y: 24
                        width: parent.width - 44
                        spacing: Theme.spacing2XL

                        Column {
                            Layout.fillWidth: true
                            spacing: Theme.spacing2XS

                            AppText {
                                width: parent.width
                                text: home.user ? home.user.profileLabel : ""
                                color: Theme.palette.primary
                                textStyle: Theme.caption
                                font.weight: Font.DemiBold
                            }

                            AppText {
                                objectName: "homeGreeting"
                                width: parent.width
                                // Read through home.user so that the greeting follows a new
                                // user (or the same user in another establishment).
                                text: home.user ? homeState.greeting(home.desktop) : ""
                                color: Theme.titleText
                                font.pixelSize: 23
                                font.weight: Font.ExtraBold
                                wrapMode: Text.WordWrap
                            }

                            AppText {
                                objectName: "homeEstablishmentLine"
                                width: parent.width
                                text: homeState.establishmentLine
                                color: Theme.mutedText
                                wrapMode: Text.WordWrap
                            }
                        }

                        DesktopStatusCard {
                            visible: home.desktop
                            look: homeState.statusCard
                        }

                        EstablishmentLogo {
                            visible: !home.desktop
                            establishment: home.user ? home.user.establishment : null
                            size: 64
                        }
                    }
                }
            }

            ErrorBanner {
                width: content.width
                visible: home.session.errorMessage !== ""
                message: home.session.errorMessage
            }

            SyncBanner {
                width: content.width
                visible: homeState.showSyncBanner
                session: home.session
                text: homeState.syncBannerText
                onSynchronize: homeState.synchronize()
            }

            RowLayout {
                width: content.width

                ScreenText {
                    Layout.fillWidth: true
                    text: "Vue d’ensemble"
                    font: Theme.titleLarge.font
                    color: Theme.titleLarge.color
                }

                Row {
                    objectName: "notificationCount"
                    visible: homeState.hasDashboard
                    spacing: Theme.spacing2XS

                    MaterialIcon {
                        name: "notifications"
                        size: 20
                        color: Theme.mutedText
                    }

                    ScreenText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: homeState.unreadNotifications
                        color: Theme.titleText
                        font.family: Theme.fontFamily
                        font.weight: Font.Bold
                    }
                }
            }

            Item {
                width: content.width
                height: homeState.hasDashboard ? grid.implicitHeight : 64

                BusyIndicator {
                    objectName: "metricsLoading"
                    anchors.centerIn: parent
                    visible: !homeState.hasDashboard
                    running: visible
                }

                MetricsGrid {
                    id: grid
                    width: parent.width
                    visible: homeState.hasDashboard
                    metrics: homeState.metrics
                    wide: home.desktop
                    columns: homeState.gridColumns(home.desktop, width)
                }
            }

            ScreenText {
                text: "Actions rapides"
                font: Theme.titleLarge.font
                color: Theme.titleLarge.color
            }

            Flow {
                objectName: "desktopQuickActions"
                visible: home.desktop
                width: content.width
                spacing: Theme.spacingXL

                Repeater {
                    model: home.desktop ? homeState.quickActions : null

                    EntranceAnimation {
                        id: desktopAction
                        required property string label
                        required property string icon
                        required property int tab
                        required property string moduleKey
                        required property int index
                        delay: 65 * (index + 1)
                        width: 184
                        height: 70

                        DesktopQuickAction {
                            objectName: "quickAction" + desktopAction.index
                            label: desktopAction.label
                            iconName: desktopAction.icon
                            onClicked: home.run(desktopAction.tab, desktopAction.moduleKey)
                        }
                    }
                }
            }

            RowLayout {
                objectName: "narrowQuickActions"
                visible: !home.desktop
                width: content.width

                Repeater {
                    model: home.desktop ? null : homeState.quickActions

                    Item {
                        id: narrowAction
                        required property string label
                        required property string icon
                        required property int tab
                        required property string moduleKey
                        required property int index
                        Layout.fillWidth: true
                        implicitHeight: entrance.implicitHeight

                        EntranceAnimation {
                            id: entrance
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 76
                            height: implicitHeight
                            delay: 65 * (narrowAction.index + 1)

                            QuickAction {
                                objectName: "quickAction" + narrowAction.index
                                label: narrowAction.label
                                iconName: narrowAction.icon
                                onClicked: home.run(narrowAction.tab, narrowAction.moduleKey)
                            }
                        }
                    }
                }
            }
        }
    }
}
