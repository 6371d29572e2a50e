"""Downloads of the workspace window on the real program against the fake web application: a document
link of the page lands in the download folder under the name the server gives; a second download of the
same name lands beside it, and the first file keeps its content. The page stays where it is."""
import os
import re
import sys

import e2e
import webapp
import workspace

NAME = "documento.pdf"  # the name in the server's Content-Disposition


def download(program, web, after):
    """Clicks the page's document link; answers (path written, the server's request)."""
    web.act(click="download-document")
    url = web.url("/api/document")
    program.expect(r"^NAVIGATION workspace 1 " + re.escape(url) + "$")
    program.expect(r"^DOWNLOAD workspace 1 " + re.escape(url) + " ")
    path = program.expect(r"^DOWNLOADED workspace 1 (.*)$").group(1)
    request = web.wait_for_request(lambda r: r["path"] == "/api/document" and r["number"] > after)
    return path, request


def content(path):
    with open(path, "rb") as file:
        return file.read()


def case(session):
    with webapp.FakeWebApp(session.env) as web:
        program, _ = workspace.open_workspace(session, web, [sys.argv[1]])
        folder = os.path.join(session.env["HOME"], "Downloads")

        first, first_request = download(program, web, -1)
        e2e.check(first == os.path.join(folder, NAME), f"first download at {first}")
        first_content = content(first)
        e2e.check(first_content == workspace.pages.document_file("/api/document", first_request["number"]),
                  f"first file: {first_content!r}")

        second, second_request = download(program, web, first_request["number"])
        e2e.check(second == os.path.join(folder, "documento (1).pdf"), f"second download at {second}")
        e2e.check(content(second) == workspace.pages.document_file("/api/document", second_request["number"]),
                  f"second file: {content(second)!r}")
        e2e.check(content(first) == first_content, "the first file changed")
        e2e.check(sorted(os.listdir(folder)) == sorted([NAME, "documento (1).pdf"]),
                  f"download folder: {os.listdir(folder)}")

        # The engine reports the loads that turned into downloads, but the document stayed: it was
        # neither fetched nor loaded again.
        e2e.check(workspace.documents_served(web) == 1, "the workspace page was loaded again")
        e2e.check(workspace.visible_windows(program) == 1, "the control window came forward")


if __name__ == "__main__":
    e2e.main(case)
