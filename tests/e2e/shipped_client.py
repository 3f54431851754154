"""The shipped client, end to end, as its users reach it: the bundle that scripts/start builds,
against the demo server, driven from outside its process through the accessibility bus and the
X server's pointer and keyboard.

- The parent signs in with her access code, opens the mobile-money payment page, types her second
  child's name into "Élève", picks him, pays, and sees "Paiement confirmé".
- The librarian signs in with her e-mail, lends a copy to a pupil typed into "Élève", and the
  demo server receives that pupil's id.

Each user signs in on a computer of her own: her own D-Bus session, keyring, accessibility bus,
display, demo server and profile, as tests/e2e/run-shipped-client arranges:

    bash tests/e2e/run-shipped-client BUILD_FOLDER OUTPUT_FOLDER

which runs, for each USER (parent, bibliothecaire):

    dbus-run-session -- bash scripts/with-keyring bash scripts/with-screen-reader \
      bash scripts/with-display /usr/bin/python3 tests/e2e/shipped_client.py BUILD_FOLDER OUTPUT_FOLDER USER

BUILD_FOLDER is the demo build (build/demo); OUTPUT_FOLDER/USER receives the pictures taken on
failure, the client's and the demo server's output and its journal of requests."""

import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

import pyatspi

import desktop

PORT = 8765  # the address the demo build talks to
PARENT_SECOND_CHILD = "Koné Ibrahim"
PARENT_SECOND_CHILD_ID = 102
LOAN_PUPIL_QUERY = "Traor"
LOAN_PUPIL = "Traoré Moussa"
LOAN_PUPIL_ID = 104


class DemoServer:
    def __init__(self, program, output):
        self.journal = os.path.join(output, "demo-server-requests.jsonl")
        self.log = open(os.path.join(output, "demo-server.log"), "w")
        self.process = subprocess.Popen([program, str(PORT), "--journal", self.journal],
                                        stdout=subprocess.PIPE, stderr=self.log, text=True)
        self.accounts = {}
        deadline = time.monotonic() + 60
        for line in self.process.stdout:
            self.log.write(line)
            columns = line.split()
            if len(columns) >= 4 and columns[0].startswith("ROLE_"):
                self.accounts[columns[0]] = {"email": columns[1], "password": columns[2],
                                             "code": columns[3]}
            if line.startswith("Prêt.") or time.monotonic() > deadline:
                break
        self.log.flush()
        if "ROLE_PARENT" not in self.accounts:
            raise desktop.DriverError("le serveur de démonstration n'a pas donné ses comptes (voir %s)"
                                      % self.log.name)
        wait_for_port(PORT)

    def requests(self):
        with open(self.journal, encoding="utf-8") as journal:
            return [json.loads(line) for line in journal if line.strip()]

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.log.close()


def wait_for_port(port):
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return
        except OSError:
            time.sleep(0.1)
    raise desktop.DriverError("le serveur de démonstration n'écoute pas sur le port %d" % port)


class Client:
    """One run of the bundle's host program, with a profile (data, settings, caches) of its own, so
    that it starts from the welcome screen."""

    def __init__(self, bundle, profile, log):
        environment = dict(os.environ)
        for name in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"):
            folder = os.path.join(profile, name.lower())
            os.makedirs(folder, exist_ok=True)
            environment[name] = folder
        self.log = open(log, "w")
        self.process = subprocess.Popen([os.path.join(bundle, "quill_mar")], env=environment,
                                        stdout=self.log, stderr=subprocess.STDOUT,
                                        start_new_session=True)

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait(timeout=15)
        self.log.close()


def button(screen, name, timeout=desktop.DEFAULT_TIMEOUT):
    return screen.find('le bouton "%s"' % name, role=pyatspi.ROLE_PUSH_BUTTON, name=name,
                       timeout=timeout)


def field(screen, name):
    return screen.find('le champ "%s"' % name, name=name,
                       where=lambda node: node.getRole() in (pyatspi.ROLE_ENTRY, pyatspi.ROLE_TEXT,
                                                             pyatspi.ROLE_PASSWORD_TEXT))


def type_into(screen, node, text):
    screen.click(node)
    screen.key("ctrl+a")
    screen.type(text)


def pick_suggestion(screen, label_start, what):
    """Picks the suggestion of a pupil field whose text begins with label_start."""
    row = screen.find("la suggestion « %s » de %s" % (label_start, what),
                      where=lambda node: desktop.showing(node) and node.name.startswith(label_start)
                      and node.getRole() in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_LIST_ITEM),
                      timeout=20)
    screen.click(row)
    return row


def sign_in_with_code(screen, code):
    screen.click(button(screen, "Commencer"))
    screen.click(button(screen, "Code d acces"))
    type_into(screen, field(screen, "Code Quillmar"), code)
    screen.click(button(screen, "Acceder a mon espace"))


def sign_in_with_email(screen, email, password):
    screen.click(button(screen, "Commencer"))
    screen.click(button(screen, "Administration"))
    type_into(screen, field(screen, "Adresse e-mail"), email)
    type_into(screen, field(screen, "Mot de passe"), password)
    screen.click(button(screen, "Se connecter"))


def parent_pays_for_second_child(screen, account, server):
    sign_in_with_code(screen, account["code"])
    screen.click(screen.reveal('le raccourci "Paiements" du tableau de bord', role=pyatspi.ROLE_PUSH_BUTTON,
                               name="Paiements"))
    # The payments list names its button after the provider alone when the window is wide.
    screen.click(screen.find('le bouton de paiement MTN MoMo', role=pyatspi.ROLE_PUSH_BUTTON,
                             where=lambda node: node.name in ("MTN MoMo", "Payer avec MTN MoMo")))
    screen.find('la page "Paiement MTN MoMo"', name="Paiement MTN MoMo")
    pupil = field(screen, "Élève")
    type_into(screen, pupil, PARENT_SECOND_CHILD.split()[1][:3])
    pick_suggestion(screen, PARENT_SECOND_CHILD, 'le champ "Élève"')
    chosen = desktop.text_of(field(screen, "Élève"))
    if not chosen.startswith(PARENT_SECOND_CHILD):
        raise screen.fail('le champ "Élève" montre %r après le choix de %s' % (chosen, PARENT_SECOND_CHILD))
    type_into(screen, field(screen, "Montant"), "25000")
    type_into(screen, field(screen, "Numéro MTN avec indicatif pays"), "+2290102030405")
    screen.click(button(screen, "Payer avec MTN MoMo"))
    screen.click(button(screen, "Envoyer à MTN"))
    screen.find('le texte "Paiement confirmé"', contains="Paiement confirmé", timeout=90)
    payments = [json.loads(request.get("body") or "{}") for request in server.requests()
                if request["method"] == "POST" and request["target"] == "/api/mobile-money/transactions"]
    if [body.get("student_id") for body in payments] != [PARENT_SECOND_CHILD_ID]:
        raise screen.fail("demandes MTN reçues par le serveur : %r ; attendu une seule, pour %s (id %d)"
                          % (payments, PARENT_SECOND_CHILD, PARENT_SECOND_CHILD_ID))


def librarian_lends_to_typed_pupil(screen, account, server):
    sign_in_with_email(screen, account["email"], account["password"])
    screen.click(button(screen, "Tous les modules"))
    screen.click(screen.reveal('le module "Bibliothèque"', role=pyatspi.ROLE_PUSH_BUTTON, name="Bibliothèque"))
    screen.click(button(screen, "Ajouter"))
    screen.click(screen.find('l\'action "Prêt"', role=pyatspi.ROLE_LIST_ITEM, name="Prêt"))
    pupil = field(screen, "Élève")
    type_into(screen, pupil, LOAN_PUPIL_QUERY)
    pick_suggestion(screen, LOAN_PUPIL, 'le champ "Élève" du prêt')
    type_into(screen, field(screen, "Retour prévu (AAAA-MM-JJ)"), time.strftime(
        "%Y-%m-%d", time.localtime(time.time() + 14 * 86400)))
    screen.click(button(screen, "Enregistrer"))
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        loans = [json.loads(request.get("body") or "{}") for request in server.requests()
                 if request["method"] == "POST" and request["target"] == "/api/library/manage"]
        loans = [body for body in loans if body.get("action") == "loan"]
        if loans:
            body = loans[-1]
            if body.get("student_id") != LOAN_PUPIL_ID:
                raise screen.fail("le prêt est parti avec student_id = %r, attendu %d (%s)"
                                  % (body.get("student_id"), LOAN_PUPIL_ID, LOAN_PUPIL))
            return
        time.sleep(0.25)
    raise screen.fail("le serveur de démonstration n'a reçu aucun prêt")


def tail(path, lines=40):
    try:
        with open(path, encoding="utf-8", errors="replace") as text:
            return "".join(text.readlines()[-lines:]) or "(vide)"
    except OSError as error:
        return "(illisible : %s)" % error


USERS = {
    "parent": ("ROLE_PARENT", parent_pays_for_second_child),
    "bibliothecaire": ("ROLE_BIBLIOTHECAIRE", librarian_lends_to_typed_pupil),
}


def run():
    build, output, user = sys.argv[1], sys.argv[2], sys.argv[3]
    if user not in USERS:
        raise desktop.DriverError("utilisateur inconnu : %s (attendu : %s)" % (user, ", ".join(USERS)))
    role, scenario = USERS[user]
    bundle = os.path.join(build, "bundle")
    server_program = os.path.join(build, "demo", "quillmar_demo_server")
    grab = os.path.join(build, "demo", "quillmar_screen_grab")
    for path in (os.path.join(bundle, "quill_mar"), server_program, grab):
        if not os.access(path, os.X_OK):
            raise desktop.DriverError("%s manque : construisez d'abord la configuration livrée "
                                      "(cmake --preset demo && cmake --build --preset demo)" % path)
    output = os.path.join(output, user)
    shutil.rmtree(output, ignore_errors=True)
    os.makedirs(output)
    profile = tempfile.mkdtemp(prefix="quillmar-e2e-")
    server = DemoServer(server_program, output)
    log = os.path.join(output, "client.log")
    try:
        desktop.trace("%s : démarre le client" % user)
        client = Client(bundle, profile, log)
        try:
            scenario(desktop.Desktop("quill_mar", output, grab), server.accounts[role], server)
            desktop.trace("%s : réussi" % user)
        except desktop.DriverError as error:
            raise desktop.DriverError("%s\nsortie du client (%s) :\n%s" % (error, log, tail(log)))
        finally:
            client.stop()
    finally:
        server.stop()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    # Well under CTest's limit for the two users together (tests/e2e/CMakeLists.txt), so a hang
    # still says where it stood.
    desktop.main(run, budget_seconds=240)
