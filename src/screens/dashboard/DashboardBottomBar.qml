import QtQuick
import QtQuick.Layouts
import Quillmar

// The narrow layout's navigation bar of the four tabs.
Rectangle {
    id: bar
    objectName: "bottomBar"

    // The tabs' titles and icons, in tab order.
    property RowListModel tabs: null
    property int currentIndex: 0

    signal select(int index)

    implicitHeight: 72
    color: Theme.navigationBackground

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Repeater {
            model: bar.tabs

            MouseArea {
                required property string label
                required property string iconName
                required property int index
                objectName: "bottomTab" + index
                Layout.fillWidth: true
                Layout.fillHeight: true
                Accessible.role: Accessible.PageTab
                Accessible.name: label
                Accessible.selectable: true
                Accessible.selected: index === bar.currentIndex
                onClicked: bar.select(index)

                Column {
                    anchors.centerIn: parent
                    spacing: Theme.spacing2XS

                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 56
                        height: 30
                        radius: 15
                        color: index === bar.currentIndex ? Theme.palette.container : "transparent"

                        MaterialIcon {
                            objectName: "bottomTabIcon" + index
                            anchors.centerIn: parent
                            name: iconName
                            iconStyle: index === bar.currentIndex ? "filled" : "outlined"
                            size: 22
                            color: index === bar.currentIndex ? Theme.palette.primary : Theme.mutedText
                        }
                    }

                    Text {
                        objectName: "bottomTabLabel" + index
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: label
                        color: index === bar.currentIndex ? Theme.palette.onContainer : Theme.mutedText
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        font.weight: index === bar.currentIndex ? Theme.navigationSelectedLabelWeight
                                                                : Theme.navigationLabelWeight
                        // Read out as the tab's own name.
                        Accessible.ignored: true
                    }
                }
            }
        }
    }
}
