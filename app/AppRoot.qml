import QtQuick
import QtQuick.Window
import Zarimok.App
import Zarimok.Ui as Ui

// The root view: fills the window and shows the loading view, the sign-in screen or the
// workspace, as the session decides.
Item {
    id: root

    // Created once with the root view; a test may hand in its own before start.
    property SessionController session: SessionController {}

    Component.onCompleted: root.session.start()

    WorkspaceNotifications {
        workspace: root.session.workspace
        window: root.Window.window
    }

    Rectangle {
        // The window's own background while the stored token is read.
        anchors.fill: parent
        color: Ui.Theme.dcChat
    }

    Loader {
        id: viewLoader
        anchors.fill: parent
        sourceComponent: {
            switch (root.session.view) {
            case SessionController.Loading:
                return loadingView
            case SessionController.SignIn:
                return authScreen
            case SessionController.Workspace:
                return workspaceView
            default:
                return null
            }
        }
    }

    Component {
        id: loadingView
        AppLoadingView {
            problemText: root.session.checkProblemText
            onSignOutRequested: root.session.signOut()
        }
    }

    Component {
        id: authScreen
        AuthScreen {
            form: root.session.authForm
        }
    }

    Component {
        id: workspaceView
        // Named by address rather than by type, so that the workspace's and the voice's views
        // are compiled when a user first reaches the workspace, not behind the sign-in screen.
        Loader {
            Component.onCompleted: setSource(
                "qrc:/qt/qml/Zarimok/Workspace/views/WorkspaceView.qml",
                { workspace: root.session.workspace })
        }
    }
}
