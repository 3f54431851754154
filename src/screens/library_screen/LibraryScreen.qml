import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// The school library: its works and loans, and for librarians and administrators the add button
// that records a work, a copy, a loan or a return. Pulled down, the page reloads.
Page {
    id: screen
    objectName: "libraryScreen"

    required property SessionController session

    LibraryScreenState {
        id: libraryState
        objectName: "libraryState"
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
                objectName: "libraryBack"
            }

            AppText {
                objectName: "libraryTitle"
                Layout.fillWidth: true
                Layout.leftMargin: Navigation.canPop ? 0 : 12
                text: "Bibliothèque"
                color: Theme.titleText
                textStyle: Theme.title
                elide: Text.ElideRight
            }
        }
    }

    AdaptivePageBody {
        anchors.fill: parent

        Item {
            CircularProgress {
                objectName: "librarySpinner"
                anchors.centerIn: parent
                width: 40
                height: 40
                visible: libraryState.showsSpinner
                color: Theme.palette.primary
            }

            RefreshableListView {
                id: list
                objectName: "libraryList"

                readonly property real innerWidth: width - 32

                anchors.fill: parent
                visible: !libraryState.showsSpinner
                onRefresh: function () { return libraryState.load() }
                model: []

                header: Column {
                    x: 16
                    width: list.innerWidth
                    topPadding: Theme.spacing2XL
                    bottomPadding: 96
                    spacing: Theme.spacingM

                    AppText {
                        width: parent.width
                        text: "Catalogue et suivi des prêts."
                        wrapMode: Text.Wrap
                        color: Theme.titleText
                    }

                    AppText {
                        objectName: "libraryError"
                        width: parent.width
                        visible: libraryState.error !== ""
                        text: libraryState.error
                        wrapMode: Text.Wrap
                        color: Theme.scheme.error
                    }

                    AppText {
                        topPadding: Theme.spacingS
                        text: "Ouvrages"
                        color: Theme.titleText
                        textStyle: Theme.headline
                    }

                    Repeater {
                        model: libraryState.books

                        LibraryCard {
                            required property string subtitle

                            objectName: "libraryBookCard"
                            width: parent.width
                            iconName: "menu_book"
                            lines: [subtitle]
                        }
                    }

                    AppText {
                        topPadding: Theme.spacingS
                        text: "Prêts"
                        color: Theme.titleText
                        textStyle: Theme.sectionTitle
                    }

                    Repeater {
                        model: libraryState.loans

                        LibraryCard {
                            required property bool open
                            required property string subtitle
                            required property string returnLine

                            objectName: "libraryLoanCard"
                            width: parent.width
                            iconName: open ? "assignment_return" : "task_alt"
                            lines: open ? [subtitle] : [subtitle, returnLine]
                        }
                    }

                    Item {
                        width: parent.width
                        visible: libraryState.showsEmpty
                        implicitHeight: empty.implicitHeight + 32

                        AppText {
                            id: empty
                            objectName: "libraryEmpty"
                            y: 32
                            width: parent.width
                            visible: libraryState.showsEmpty
                            text: "Aucun ouvrage ou prêt disponible."
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            color: Theme.mutedText
                            textStyle: Theme.lead
                        }
                    }
                }
            }
        }
    }

    RoundButton {
        objectName: "libraryAddButton"
        visible: libraryState.canManage
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacing3XL
        highlighted: true
        radius: 16
        implicitWidth: 56
        implicitHeight: 56
        Accessible.name: "Ajouter"
        contentItem: MaterialIcon {
            name: "add"
            size: 24
            color: "white"
        }
        onClicked: libraryState.openActions()
    }
}
