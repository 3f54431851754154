import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// The signed-in home: four role-dependent tabs, app bar with synchronise button and account menu,
// a sidebar on wide windows and a bottom bar on narrow ones.
Page {
    id: screen
    objectName: "dashboardScreen"
    // A screen of the window's page stack, named; not by the title of its tab, which the app bar
    // shows and a reader reads there.
    Accessible.name: "Espace de travail"

    required property SessionController session
    readonly property bool wide: Breakpoints.reached(Window.width, 840)
    readonly property var user: session.user

    function selectTab(index) {
        if (index === dashboardState.tab)
            return
        pages.currentIndex = index
    }

    function openModule(key) {
        const route = dashboardState.moduleRoute(key)
        if (!route.component) // qmllint disable type
            return
        Navigation.push(route.component, Object.assign({ "session": screen.session }, route.properties))
    }

    DashboardScreenState {
        id: dashboardState
        objectName: "dashboardScreenState"
        session: screen.session
        onSnackBarRequested: (text, durationMs) => SnackBars.show(text, durationMs)
    }

    background: Rectangle {
        color: "#F4F7FB"
    }

    header: ToolBar {
        objectName: "dashboardAppBar"
        Material.background: "#F4F7FB"
        Material.elevation: 0
        implicitHeight: 64

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            spacing: 0

            EstablishmentLogo {
                establishment: screen.user ? screen.user.establishment : null
                size: 39
            }

            Item {
                implicitWidth: 11
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true

                ScreenText {
                    id: titleText
                    objectName: "dashboardTitle"
                    width: parent.width
                    anchors.verticalCenter: parent.verticalCenter
                    text: dashboardState.title
                    color: Theme.titleText
                    font.family: Theme.fontFamily
                    font.pixelSize: screen.wide ? 21 : Theme.titleLarge.font.pixelSize
                    font.weight: Font.ExtraBold
                    elide: Text.ElideRight
                    maximumLineCount: 1

                    onTextChanged: titleSwitch.restart()

                    ParallelAnimation {
                        id: titleSwitch
                        NumberAnimation { target: titleText; property: "opacity"; from: 0; to: 1; duration: 220 }
                        NumberAnimation {
                            target: titleText
                            property: "anchors.verticalCenterOffset"
                            from: titleText.height / 4
                            to: 0
                            duration: 220
                            easing.type: Easing.OutCubic
                        }
                    }
                }
            }

            ToolButton {
                id: syncButton
                objectName: "syncButton"
                enabled: dashboardState.syncButton.enabled // qmllint disable type
                ToolTip.visible: hovered
                ToolTip.text: dashboardState.syncButton.text // qmllint disable type
                Accessible.name: dashboardState.syncButton.text // qmllint disable type
                onClicked: dashboardState.refresh()

                contentItem: MaterialIcon {
                    objectName: "syncButtonIcon"
                    name: dashboardState.syncButton.icon // qmllint disable type
                    color: syncButton.enabled ? Theme.titleText : Theme.mutedText
                }
            }

            ToolButton {
                id: accountButton
                objectName: "accountButton"
                ToolTip.visible: hovered
                ToolTip.text: "Compte"
                Accessible.name: "Compte"
                onClicked: accountMenu.open()

                contentItem: Rectangle {
                    implicitWidth: 34
                    implicitHeight: 34
                    radius: 17
                    color: Theme.scheme.primary

                    Text {
                        anchors.centerIn: parent
                        text: screen.user ? screen.user.initials : ""
                        color: "white"
                        font.family: Theme.fontFamily
                        font.weight: Font.ExtraBold
                        // The user's initials, on the button named "Compte".
                        Accessible.ignored: true
                    }
                }

                Menu {
                    id: accountMenu
                    objectName: "accountMenu"
                    // Opened from the window's right edge: it hangs to the left of the button, is
                    // as wide as its widest entry (an establishment's name is shown whole) and is
                    // kept inside the window.
                    x: accountButton.width - width
                    y: accountButton.height
                    margins: 8
                    width: {
                        let widest = 0
                        for (let i = 0; i < count; ++i) {
                            const entry = itemAt(i)
                            if (entry)
                                widest = Math.max(widest, entry.implicitWidth)
                        }
                        return Math.max(implicitWidth, widest + leftPadding + rightPadding)
                    }

                    Repeater {
                        model: dashboardState.accountMenu

                        MenuItem {
                            id: accountEntry
                            required property string kind
                            required property string label
                            required property string iconName
                            required property string value
                            required property int index
                            objectName: "accountEntry" + index
                            readonly property bool divider: kind === "divider"
                            height: divider ? 16 : 48
                            enabled: kind === "establishment" || kind === "action"
                            text: label
                            onTriggered: dashboardState.chooseAccountEntry(value)

                            contentItem: Item { // qmllint disable deferred-property-id
                                // As wide as its icon and text, so that the menu is as wide as its
                                // longest establishment name.
                                implicitWidth: entryRow.implicitWidth
                                implicitHeight: entryRow.implicitHeight

                                Rectangle {
                                    visible: parent.parent.divider // qmllint disable type
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width
                                    height: 1
                                    color: Theme.fieldBorder
                                }

                                Row {
                                    id: entryRow
                                    visible: !parent.parent.divider // qmllint disable type
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 12

                                    MaterialIcon {
                                        visible: accountEntry.iconName !== ""
                                        name: accountEntry.iconName
                                        size: 20
                                        color: Theme.mutedText
                                    }

                                    Text {
                                        objectName: "accountEntryText"
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: accountEntry.label
                                        color: accountEntry.kind === "header" ? Theme.mutedText : Theme.titleText
                                        font.family: Theme.fontFamily
                                        font.pixelSize: 14
                                        // Read out as the entry's own name.
                                        Accessible.ignored: true
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    footer: DashboardBottomBar {
        visible: !screen.wide
        tabs: dashboardState.bottomTabs
        currentIndex: dashboardState.tab
        onSelect: index => screen.selectTab(index)
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        DesktopSidebar {
            visible: screen.wide
            Layout.fillHeight: true
            Layout.preferredWidth: 280
            session: screen.session
            user: screen.user
            selectedIndex: dashboardState.tab
            items: dashboardState.sidebarItems
            syncLook: dashboardState.sidebarSync
            onSelect: index => screen.selectTab(index)
            onOpenWebPortal: dashboardState.openWebPortal()
            onSynchronize: dashboardState.synchronize()
            onLogout: dashboardState.logout()
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: "#F4F7FB"

            SwipeView {
                id: pages
                objectName: "dashboardPages"
                width: Math.min(parent.width, 1500)
                height: parent.height
                anchors.horizontalCenter: parent.horizontalCenter
                clip: true
                onCurrentIndexChanged: dashboardState.tab = currentIndex
                // The tabs' pages, named after the tab shown; not by its bare title, which the
                // app bar and often the page's own heading show and a reader reads there.
                Accessible.name: "Onglet " + dashboardState.title

                // The pages lie side by side, the one shown in view and the others beside it, out
                // of sight. Only those in view, the shown one and the ones sliding past while the
                // tab changes, are visible: the keyboard and a screen reader never reach into the
                // others.
                readonly property real shownX: (pages.contentItem as ListView)?.contentX ?? 0
                function inView(pageX: real): bool {
                    return Math.abs(pageX - pages.shownX) < pages.width
                }

                Binding {
                    target: pages.contentItem
                    property: "highlightMoveDuration"
                    value: AppMotion.disabled ? 0 : 380
                }

                DashboardHome {
                    objectName: "dashboardHomePage"
                    visible: pages.inView(x)
                    session: screen.session
                    desktop: screen.wide
                    onSelectTab: index => screen.selectTab(index)
                    onOpenModule: key => screen.openModule(key)
                }

                Repeater {
                    model: 3

                    RoutePage {
                        required property int index
                        objectName: "dashboardTabPage" + (index + 1)
                        visible: pages.inView(x)
                        session: screen.session
                        route: dashboardState.tabPages[index + 1]
                        generation: dashboardState.pageGeneration
                    }
                }
            }
        }
    }
}
