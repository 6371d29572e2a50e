"""A silent web application: quitting while a poll waits for its answer ends the program at once, and a
session check that never hears back fails with its text after the client's time-out and keeps the
stored token, with which the next start, the server answering again, opens the workspace."""
import sys
import time

import e2e
import keyring
import webapp
from program_sign_in import CLICK_SIGN_IN, expect_workspace, next_request, stop


def case(session):
    env = session.env
    keyring.start(env)
    with webapp.FakeWebApp(env) as web:
        webapp.install_standin_browser(env)

        web.switch(silence=["/api/desktop/exchange"])
        program = session.start([sys.argv[1], CLICK_SIGN_IN])
        next_request(web, "/api/desktop/exchange", 0)
        window = e2e.find_window(program.pid, "Murel")
        asked = time.monotonic()
        e2e.press(window, "ctrl+q")
        e2e.check(program.wait(timeout=10) == 0, "exit status")
        e2e.check(time.monotonic() - asked < 5, f"quit took {time.monotonic() - asked:.1f}s")

        token = web.issue_token()
        keyring.store(env, web.origin, token)
        web.switch(silence=["/api/session"])
        program = session.start([sys.argv[1]])
        next_request(web, "/api/session", 0)
        program.expect(r"^PAGE control .*Sem conexão com a Murel\. Conecte-se à internet e confira novamente; "
                       r"nenhuma operação foi reenviada\.", timeout=90)
        e2e.check(keyring.lookup(env, web.origin) == token, "the stored token was not kept")
        e2e.check(sum(1 for r in web.requests() if r["path"] == "/api/session") == 1, "the check was repeated")
        stop(program)

        web.switch(silence=[])
        program = session.start([sys.argv[1]])
        check = next_request(web, "/api/session", web.requests()[-1]["number"])
        expect_workspace(program, web, "restore_session", token, check["number"])
        stop(program, workspace=True)


if __name__ == "__main__":
    e2e.main(case)
