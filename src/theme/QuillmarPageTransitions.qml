import QtQuick
import Quillmar

// The transitions of every page of the navigation stack: the new page slides in from 3.5 % of
// the view's width to the right while it fades in; the page beneath stays where it is. With
// animations turned off on the platform, pages change at once.
QtObject {
    id: transitions

    // The StackView whose width sets the slide distance.
    property Item view: null
    property int duration: 300

    readonly property real slideDistance: view ? view.width * 0.035 : 0
    readonly property bool instantly: AppMotion.disabled

    readonly property Transition pushEnter: instantly ? settle : enterForward
    readonly property Transition pushExit: instantly ? settle : stayBeneath
    readonly property Transition popEnter: settle
    readonly property Transition popExit: instantly ? settle : exitBackward
    readonly property Transition replaceEnter: instantly ? settle : enterForward
    readonly property Transition replaceExit: instantly ? settle : stayBeneath

    readonly property Transition enterForward: Transition {
        ParallelAnimation {
            NumberAnimation {
                property: "x"
                from: transitions.slideDistance
                to: 0
                duration: transitions.duration
                easing.type: Easing.OutCubic
            }
            NumberAnimation {
                property: "opacity"
                from: 0
                to: 1
                duration: transitions.duration
                easing.type: Easing.OutCubic
            }
        }
    }

    // Closing plays the opening backwards along the ease-in-cubic curve: the curve is applied to
    // a progress running from 1 down to 0, which, over time, is the out-cubic shape from the
    // page's place towards its offset.
    readonly property Transition exitBackward: Transition {
        ParallelAnimation {
            NumberAnimation {
                property: "x"
                from: 0
                to: transitions.slideDistance
                duration: transitions.duration
                easing.type: Easing.OutCubic
            }
            NumberAnimation {
                property: "opacity"
                from: 1
                to: 0
                duration: transitions.duration
                easing.type: Easing.OutCubic
            }
        }
    }

    // Keeps the page beneath visible and still while the page above moves.
    readonly property Transition stayBeneath: Transition {
        PauseAnimation {
            duration: transitions.duration
        }
    }

    readonly property Transition settle: Transition {
        PropertyAction {
            property: "x"
            value: 0
        }
        PropertyAction {
            property: "opacity"
            value: 1
        }
    }
}
