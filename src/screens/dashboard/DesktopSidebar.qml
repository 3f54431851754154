import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// The wide layout's navigation column.
Rectangle {
    id: sidebar
    objectName: "desktopSidebar"

    required property SessionController session
    property var user: null
    property int selectedIndex: 0
    // DashboardScreenState.TabRow in tab order.
    property RowListModel items: null
    property var syncLook: ({ "icon": "sync", "text": "", "enabled": true, "highlighted": false })

    signal select(int index)
    signal openWebPortal()
    signal synchronize()
    signal logout()

    implicitWidth: 280
    color: "#10212B"

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.spacing2XL
        spacing: Theme.spacingL

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingL

            EstablishmentLogo {
                establishment: sidebar.user ? sidebar.user.establishment : null
                size: 42
            }

            Column {
                Layout.fillWidth: true

                AppText {
                    objectName: "sidebarEstablishmentName"
                    width: parent.width
                    text: sidebar.user && sidebar.user.establishment ? sidebar.user.establishment.name : "Quillmar"
                    color: "white"
                    textStyle: Theme.lead
                    font.weight: Font.ExtraBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                AppText {
                    text: "Espace établissement"
                    color: Theme.sidebarMuted
                    textStyle: Theme.footnote
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.onDarkDivider
        }

        Rectangle {
            Layout.fillWidth: true
            radius: 16
            color: "#14FFFFFF"
            implicitHeight: 64

            RowLayout {
                anchors.fill: parent
                anchors.margins: Theme.spacingL
                spacing: Theme.spacingL

                Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 20
                    color: Theme.scheme.primary

                    Text {
                        anchors.centerIn: parent
                        text: sidebar.user ? sidebar.user.initials : ""
                        color: "white"
                        font.family: Theme.fontFamily
                        font.weight: Font.ExtraBold
                        // The user's initials, beside the full name read below.
                        Accessible.ignored: true
                    }
                }

                Column {
                    Layout.fillWidth: true

                    AppText {
                        width: parent.width
                        text: sidebar.user ? sidebar.user.displayName : ""
                        color: "white"
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }

                    AppText {
                        width: parent.width
                        text: sidebar.user ? sidebar.user.profileLabel : ""
                        color: Theme.sidebarMuted
                        textStyle: Theme.footnote
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: navigation.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: navigation
                width: parent.width
                spacing: Theme.spacing2XS

                SidebarSectionLabel {
                    label: "Navigation"
                }

                Repeater {
                    model: sidebar.items

                    SidebarNavigationButton {
                        required label
                        required iconName
                        required property int index
                        objectName: "sidebarItem" + index
                        width: navigation.width
                        selected: index === sidebar.selectedIndex
                        onClicked: sidebar.select(index)
                    }
                }

                SidebarSectionLabel {
                    label: "Outils"
                }

                SidebarActionButton {
                    objectName: "sidebarWebPortal"
                    width: navigation.width
                    iconName: "open_in_browser"
                    label: "Ouvrir le portail web"
                    onClicked: sidebar.openWebPortal()
                }
            }
        }

        SidebarActionButton {
            objectName: "sidebarSync"
            Layout.fillWidth: true
            iconName: sidebar.syncLook.icon
            label: sidebar.syncLook.text
            highlighted: sidebar.syncLook.highlighted
            enabled: sidebar.syncLook.enabled
            onClicked: sidebar.synchronize()
        }

        SidebarActionButton {
            objectName: "sidebarLogout"
            Layout.fillWidth: true
            iconName: "logout"
            label: "Se déconnecter"
            onClicked: sidebar.logout()
        }
    }
}
