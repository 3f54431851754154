import QtQuick
import QtQuick.Controls
import Quillmar

// A window's page stack. It registers itself with its window's Navigation, which pushes and pops
// through the functions below and completes each push when its page leaves.
StackView {
    id: stack

    readonly property QuillmarPageTransitions transitions: QuillmarPageTransitions {
        view: stack
    }

    pushEnter: transitions.pushEnter
    pushExit: transitions.pushExit
    popEnter: transitions.popEnter
    popExit: transitions.popExit
    replaceEnter: transitions.replaceEnter
    replaceExit: transitions.replaceExit

    Component.onCompleted: Navigation.attach(stack)

    function pushPage(page, properties) {
        return stack.push(page, properties ? properties : {})
    }

    function popPage() {
        return stack.pop()
    }

    function popToFirstPage() {
        return stack.pop(null)
    }

    function holds(page) {
        return stack.find(function (candidate) { return candidate === page }) !== null
    }
}
