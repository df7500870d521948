#!/usr/bin/env python3
"""A small screen reader's walk through Tillwick over the AT-SPI bus.

Started by run_atspi.sh inside Xvfb and a private D-Bus session. Starts
tillwick on a copied data file, finds the Amount box, the register grid and
File > Import by role and name, enters a payment by keyboard alone (xdotool
sends the keys to the X server, as a keyboard would), checks the register
reads the new row, ends the program and reads the stored row back from the
data file. Exits 0 on success, 1 with the reason otherwise.
"""
import os
import sqlite3
import subprocess
import sys
import threading
import time

import pyatspi

TILLWICK, BOOK = sys.argv[1], sys.argv[2]
failures = []


def check(what, ok):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def wait_for(what, probe, seconds=30.0):
    deadline = time.time() + seconds
    while time.time() < deadline:
        try:
            value = probe()
        except Exception:  # the tree changes while it is read
            value = None
        if value:
            return value
        time.sleep(0.2)
    check(what, False)
    return None


def keys(*names):
    for name in names:
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)
        time.sleep(0.3)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "60", text], check=True)
    time.sleep(0.3)


def find(root, role_names, name_test, limit=5000):
    """The first accessible under `root`, breadth first, of one of the roles
    whose name passes `name_test` (a list's hundreds of entries are not walked)."""
    queue = [root]
    seen = 0
    while queue and seen < limit:
        acc = queue.pop(0)
        seen += 1
        if acc is None:
            continue
        try:
            role = acc.getRoleName()
            if acc is not root and role in role_names and name_test(acc.name or ""):
                return acc
            if role in ("list", "table", "tree table") and acc.childCount > 50:
                continue
            queue.extend(acc.getChildAtIndex(i) for i in range(acc.childCount))
        except Exception:
            continue
    return None


def main():
    proc = subprocess.Popen([TILLWICK, BOOK], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, env=os.environ)
    lines = []

    def read_err():
        for raw in proc.stderr:
            lines.append(raw.decode(errors="replace").rstrip("\n"))
    threading.Thread(target=read_err, daemon=True).start()
    try:
        if not wait_for("tillwick starts", lambda: "tillwick: started" in lines, 60):
            return
        desktop = pyatspi.Registry.getDesktop(0)
        app = wait_for("tillwick is on the accessibility bus", lambda: next(
            (a for a in desktop if a is not None and a.get_process_id() == proc.pid), None))
        if not app:
            return
        if os.environ.get("ATSPI_DUMP"):
            def dump(acc, depth):
                if depth > 4 or acc is None:
                    return
                print("  " * depth + "%s %r" % (acc.getRoleName(), acc.name), flush=True)
                for i in range(min(acc.childCount, 30)):
                    dump(acc.getChildAtIndex(i), depth + 1)
            pass
        window = wait_for("the main window is on the bus", lambda: find(
            app, {"frame", "window"}, lambda n: n.startswith("Tillwick")))
        amount = wait_for("the Amount box by role and name", lambda: find(
            app, {"text", "entry"}, lambda n: n.startswith("Amount")))
        grid = wait_for("the register grid by role and name", lambda: find(
            app, {"table"}, lambda n: n == "Register"))
        file_menu = wait_for("the File menu by name", lambda: find(
            app, {"menu", "menu item"}, lambda n: n == "File"))
        if file_menu:
            wait_for("File > Import by role and name", lambda: find(
                file_menu, {"menu item"}, lambda n: n.startswith("Import")))
        if not (window and amount and grid):
            return

        # The keyboard alone: the main window has the X focus, then keys.
        xid = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                              str(proc.pid), "--name", "^Tillwick -"],
                             capture_output=True, text=True, timeout=30).stdout.split()
        if not check("the main window is found on the X server", bool(xid)):
            return
        subprocess.run(["xdotool", "windowfocus", "--sync", xid[0]], check=False)
        time.sleep(0.5)
        keys("ctrl+n")
        type_text("Grocer")
        keys("alt+a")
        wait_for("Alt+A puts the focus in the Amount box",
                 lambda: amount.getState().contains(pyatspi.STATE_FOCUSED), 10)
        type_text("12.50")
        keys("alt+s")
        if os.environ.get("ATSPI_DUMP"):
            time.sleep(1)
            for i in range(app.childCount):
                top = app.getChildAtIndex(i)
                print("window %s %r" % (top.getRoleName(), top.name), flush=True)
            subprocess.run(["import", "-window", "root", "/tmp/atspi_after_save.png"])

        # The register reads the new row as "column: value".
        def payee_cell():
            table = grid.queryTable()
            for r in range(table.nRows):
                for c in range(table.nColumns):
                    cell = table.getAccessibleAt(r, c)
                    if cell is not None and cell.name == "Payee: Grocer":
                        return True
            return False
        wait_for("the register reads the saved row (Payee: Grocer)", payee_cell, 15)
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()

    # The stored row, read from the data file once Tillwick let it go.
    with sqlite3.connect(BOOK) as db:
        rows = db.execute(
            "SELECT t.Amount, p.PayeeName, a.AccountDescription FROM tbTransactions t "
            "LEFT JOIN tbPayee p ON p.PayeeId = t.PayeeId "
            "LEFT JOIN tbAccount a ON a.AccountId = t.AccountId").fetchall()
    check("the data file holds the payment: -12.50 to Grocer (%r)" % (rows,),
          len(rows) == 1 and rows[0][0] == -125000 and rows[0][1] == "Grocer")


if __name__ == "__main__":
    try:
        main()
    except Exception as error:  # a broken bus or tool is a failure, never a pass
        check("the walk ran without an error (%s)" % error, False)
    if failures:
        print("%d check(s) failed" % len(failures))
        sys.exit(1)
    print("all checks passed")
