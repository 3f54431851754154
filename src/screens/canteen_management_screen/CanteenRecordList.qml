import QtQuick
import QtQuick.Layouts
import Quillmar

// One tab of the canteen screen: its rows with thin dividers between them, nothing while a load
// runs, and the tab's empty text, centred, when the list is empty. Pulling it down reloads.
RefreshableListView {
    id: list

    required property RowListModel rows   // canteen::RecordRow
    property bool loading: false
    property string emptyText

    model: loading ? null : rows

    delegate: CanteenRecordRow {
        required property int index

        width: list.width
        divided: index > 0
    }

    AppText {
        objectName: "canteenEmptyText"
        parent: list
        anchors.centerIn: parent
        width: parent.width - 32
        visible: !list.loading && list.rows.count === 0
        horizontalAlignment: Text.AlignHCenter
        text: list.emptyText
        color: Theme.mutedText
        textStyle: Theme.lead
        wrapMode: Text.Wrap
    }
}
