import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// The records of one module: cards on narrow windows, a table on wide ones, the parents' grades
// grouped per pupil; with the module's create, mobile-money and compose actions around them.
Page {
    id: screen
    objectName: "moduleListScreen"
    // Named after its module, as a screen of the stack or as a dashboard tab; not by the bare
    // title, which its heading shows and a reader reads there.
    Accessible.name: "Module " + listState.moduleTitle

    required property SessionController session
    property string moduleKey
    property bool embedded: false
    property var filters: ({})

    readonly property bool wide: Breakpoints.reached(Window.width, 900)
    readonly property int sidePadding: wide ? 24 : 16
    readonly property int tableWidth: 760
    readonly property string content: listState.content
    readonly property bool rowsShown: content === "table" || content === "cards"

    ModuleListScreenState {
        id: listState
        objectName: "moduleListState"
        session: screen.session
        moduleKey: screen.moduleKey
        embedded: screen.embedded
        filters: screen.filters ? screen.filters : ({})
        wide: screen.wide
    }

    background: Rectangle {
        color: Theme.pageBackground
    }

    header: ToolBar {
        objectName: "moduleListAppBar"
        visible: !screen.embedded
        Material.background: Theme.pageBackground
        Material.elevation: 0
        implicitHeight: 64

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Theme.spacing2XS
            anchors.rightMargin: Theme.spacing2XL
            spacing: Theme.spacing2XS

            ScreenBackButton {
                objectName: "moduleListBack"
            }

            AppText {
                objectName: "moduleListTitle"
                Layout.fillWidth: true
                Layout.leftMargin: Navigation.canPop ? 0 : 12
                text: listState.moduleTitle
                color: Theme.titleText
                textStyle: Theme.title
                elide: Text.ElideRight
            }
        }
    }

    RefreshableListView {
        id: list
        objectName: "moduleRecordList"
        anchors.fill: parent
        onRefresh: function () { return listState.load() }

        contentWidth: screen.content === "table" ? Math.max(width, screen.tableWidth + 2 * screen.sidePadding) : width
        flickableDirection: contentWidth > width ? Flickable.HorizontalAndVerticalFlick : Flickable.VerticalFlick
        readonly property real innerWidth: contentWidth - 2 * screen.sidePadding
        spacing: screen.content === "cards" ? 10 : 0

        // A parent's grades are the report's rows, a row per header and per note, so that a class
        // of thousands of notes makes only the rows in view. The delegate follows the layout, set
        // by the module and the roles before any record arrives, so that no row is ever made with
        // the other model's delegate.
        model: screen.content === "notes" ? listState.report.rows : screen.rowsShown ? listState.records : null
        delegate: listState.usesParentNotesLayout ? reportRow : recordRow

        header: Item {
            width: list.contentWidth
            implicitHeight: top.y + top.implicitHeight
                            + (screen.content === "table" ? 14 + tableHeader.implicitHeight : 0)
                            + (screen.content === "cards" ? 14 : 0)

            ColumnLayout {
                id: top
                x: screen.sidePadding
                y: 16
                width: list.width - 2 * screen.sidePadding
                spacing: Theme.spacingXL

                RowLayout {
                    objectName: "moduleWideHeader"
                    visible: screen.wide
                    Layout.fillWidth: true
                    spacing: Theme.spacingL

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: Theme.spacing2XS

                        AppText {
                            Layout.fillWidth: true
                            text: listState.moduleTitle
                            color: Theme.titleText
                            font.pixelSize: 26
                            font.weight: Font.ExtraBold
                            elide: Text.ElideRight
                        }

                        AppText {
                            Layout.fillWidth: true
                            text: listState.moduleSubtitle
                            color: Theme.mutedText
                            wrapMode: Text.WordWrap
                        }
                    }

                    Button {
                        objectName: "moduleCreateWide"
                        visible: listState.canCreate
                        text: listState.createLabel
                        highlighted: true
                        leftPadding: Theme.spacing2XL
                        contentItem: Row {
                            spacing: Theme.spacingS
                            MaterialIcon { name: "add"; size: 20; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                            Label {
                                text: listState.createLabel
                                color: "white"
                                font.weight: Font.DemiBold
                                anchors.verticalCenter: parent.verticalCenter
                                // Read out as the name of the button it draws.
                                Accessible.ignored: true
                            }
                        }
                        onClicked: listState.createRecord()
                    }

                    Button {
                        id: wideMobileMoney
                        objectName: "moduleMobileMoneyWide"
                        text: "MTN MoMo"
                        visible: listState.showsMobileMoney
                        flat: true
                        contentItem: Row {
                            spacing: Theme.spacingS
                            MaterialIcon { name: "phone_iphone"; size: 20; color: Theme.palette.primary; anchors.verticalCenter: parent.verticalCenter }
                            Label {
                                text: wideMobileMoney.text
                                color: Theme.palette.primary
                                font.weight: Font.DemiBold
                                anchors.verticalCenter: parent.verticalCenter
                                // Read out as the name of the button it draws.
                                Accessible.ignored: true
                            }
                        }
                        background: Rectangle {
                            implicitHeight: 40
                            radius: 20
                            color: "transparent"
                            border.color: Theme.palette.primary
                        }
                        onClicked: listState.openMobileMoney()
                    }
                }

                ModuleOfflineBanner {
                    visible: listState.offline
                    Layout.fillWidth: true
                    text: listState.offlineText
                }

                CashSummaryCard {
                    visible: listState.moduleKey === "cash" && listState.cashSummary !== null
                    Layout.fillWidth: true
                    summary: listState.cashSummary
                }

                Button {
                    objectName: "moduleCreateNarrow"
                    text: listState.createLabel
                    visible: !screen.wide && listState.canCreate
                    Layout.fillWidth: true
                    highlighted: true
                    contentItem: Item { // qmllint disable deferred-property-id
                        implicitHeight: narrowCreate.implicitHeight
                        implicitWidth: narrowCreate.implicitWidth
                        Row {
                            id: narrowCreate
                            anchors.centerIn: parent
                            spacing: Theme.spacingS
                            MaterialIcon { name: "add"; size: 20; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                            Label {
                                text: listState.createLabel
                                color: "white"
                                font.weight: Font.DemiBold
                                anchors.verticalCenter: parent.verticalCenter
                                // Read out as the name of the button it draws.
                                Accessible.ignored: true
                            }
                        }
                    }
                    onClicked: listState.createRecord()
                }

                Button {
                    id: narrowPayButton
                    objectName: "moduleMobileMoneyNarrow"
                    text: "Payer avec MTN MoMo"
                    visible: !screen.wide && listState.showsMobileMoney
                    Layout.fillWidth: true
                    highlighted: true
                    contentItem: Item { // qmllint disable deferred-property-id
                        implicitHeight: narrowPay.implicitHeight
                        implicitWidth: narrowPay.implicitWidth
                        Row {
                            id: narrowPay
                            anchors.centerIn: parent
                            spacing: Theme.spacingS
                            MaterialIcon { name: "phone_iphone"; size: 20; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                            Label {
                                text: narrowPayButton.text
                                color: "white"
                                font.weight: Font.DemiBold
                                anchors.verticalCenter: parent.verticalCenter
                                // Read out as the name of the button it draws.
                                Accessible.ignored: true
                            }
                        }
                    }
                    onClicked: listState.openMobileMoney()
                }

                ModuleErrorCard {
                    visible: screen.content === "error"
                    Layout.fillWidth: true
                    message: listState.error
                    onRetry: listState.load()
                }

                Item {
                    visible: screen.content === "spinner"
                    Layout.fillWidth: true
                    implicitHeight: 120

                    CircularProgress {
                        objectName: "moduleListSpinner"
                        anchors.centerIn: parent
                        width: 40
                        height: 40
                        color: Theme.palette.primary
                    }
                }

                ModuleEmptyState {
                    visible: screen.content === "empty"
                    Layout.fillWidth: true
                    iconName: listState.moduleIcon
                    iconStyle: listState.moduleIconStyle
                    subtitle: listState.moduleSubtitle
                }

                // The report's rows follow the header: the layout's spacing stands above them as it
                // does above any other content.
                Item {
                    visible: screen.content === "notes"
                    Layout.fillWidth: true
                }
            }

            DesktopModuleTableHeader {
                id: tableHeader
                visible: screen.content === "table"
                x: screen.sidePadding
                y: top.y + top.implicitHeight + 14
                width: list.innerWidth
            }
        }

        Component {
            id: reportRow

            NotesReportRow {
                x: screen.sidePadding
                width: list.innerWidth
            }
        }

        Component {
            id: recordRow

            Item {
                id: row

                required property int index
                required property string title
                required property string details
                required property string tableDetails
                required property string value
                required property bool hasValue
                required property bool unread
                required property bool entered

                x: screen.sidePadding
                width: list.innerWidth
                implicitHeight: loader.item ? loader.item.implicitHeight : 0 // qmllint disable type
                height: implicitHeight

                Loader {
                    id: loader
                    width: parent.width
                    sourceComponent: screen.content === "table" ? tableRow : card
                }

                Component {
                    id: tableRow

                    DesktopModuleTableRow {
                        title: row.title
                        tableDetails: row.tableDetails
                        value: row.value
                        hasValue: row.hasValue
                        last: row.index === listState.records.count - 1
                        onTapped: listState.handleTap(row.index)
                    }
                }

                Component {
                    id: card

                    EntranceAnimation {
                        objectName: "moduleRecordEntrance"
                        delay: listState.entranceDelay(row.index)
                        alreadyPlayed: row.entered
                        onBegun: listState.records.markEntered(row.index)

                        ModuleRecordCard {
                            iconName: listState.records.iconName
                            iconStyle: listState.records.iconStyle
                            title: row.title
                            details: row.details
                            value: row.value
                            hasValue: row.hasValue
                            unread: row.unread
                            onTapped: listState.handleTap(row.index)
                        }
                    }
                }
            }
        }

        footer: Item {
            width: list.contentWidth
            height: 92
        }
    }

    RoundButton {
        id: floatingAction
        objectName: "moduleFloatingAction"
        text: listState.floatingAction === "broadcast" ? "Diffuser" : "Nouveau"
        visible: listState.floatingAction !== ""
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
                name: listState.floatingAction === "broadcast" ? "campaign" : "edit"
                size: 22
                color: "white"
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: floatingAction.text
                color: "white"
                font.weight: Font.DemiBold
                textStyle: Theme.lead
                // Read out as the name of the button it draws.
                Accessible.ignored: true
            }
        }
        onClicked: listState.floatingAction === "broadcast" ? listState.composeNotification()
                                                            : listState.composeMessage()
    }
}
