import QtQuick
import Quillmar

// A text that switches over 380 ms when its value changes: the new one fades in and grows from
// 0.92 (ease-out-back) while the old text fades and shrinks to 0.92 along ease-in-cubic played
// backwards. The same value again changes nothing. Runs whatever the platform's motion setting.
Item {
    id: root

    property string value
    property font font
    property color color: Theme.titleText
    readonly property bool animating: switcher.running
    readonly property string shown: m_shown

    property string m_shown
    property string m_previous
    property real m_in: 1
    property real m_out: 0

    implicitWidth: Math.max(incoming.implicitWidth, switcher.running ? outgoing.implicitWidth : 0)
    implicitHeight: incoming.implicitHeight

    property bool m_ready: false

    Component.onCompleted: {
        m_shown = value
        m_ready = true
    }

    onValueChanged: {
        if (!m_ready || value === m_shown)
            return
        m_previous = m_shown
        m_shown = value
        switcher.restart()
    }

    Text {
        id: outgoing

        objectName: "outgoingText"
        anchors.centerIn: parent
        text: root.m_previous
        font: root.font
        color: root.color
        visible: switcher.running
        opacity: Math.max(0, Math.min(1, root.m_out))
        scale: 0.92 + 0.08 * root.m_out
        // The value being replaced, gone in a moment: only the new one is read.
        Accessible.ignored: true
    }

    Text {
        id: incoming

        objectName: "valueText"
        anchors.centerIn: parent
        text: root.m_shown
        font: root.font
        color: root.color
        opacity: Math.max(0, Math.min(1, root.m_in))
        scale: 0.92 + 0.08 * root.m_in
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    ParallelAnimation {
        id: switcher

        NumberAnimation { target: root; property: "m_in"; from: 0; to: 1; duration: 380; easing.type: Easing.OutBack }
        // Ease-in-cubic applied to a progress running from 1 down to 0 is, over time, the out-cubic
        // shape: the old text leaves quickly and settles at the end.
        NumberAnimation { target: root; property: "m_out"; from: 1; to: 0; duration: 380; easing.type: Easing.OutCubic }
    }
}
