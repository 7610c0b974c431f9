"""A small SMTP server for the mail tests: saves every message it accepts.

Usage: smtp_sink.py PORT OUTDIR [--tls CERT KEY] [--auth USER PASSWORD]
                     [--auth-in-clear] [--stall data|end|quit]

Each accepted message becomes OUTDIR/msg_N.eml (the data as received,
after the server has undone the dot-escaping) and OUTDIR/msg_N.env (the
envelope: MAIL FROM, each RCPT TO and the authenticated user, one per
line). Every EHLO, HELO, STARTTLS, AUTH, MAIL, RCPT, DATA and QUIT command
the server is given, accepted or not, is a line of OUTDIR/commands as it
arrived. OUTDIR/ready appears once the server listens.

--auth-in-clear offers AUTH without TLS and takes any user name and
password, as a careless server would: what a client sends it there goes in
clear.

--stall makes the server fall silent, as a stalled one does, and never
answer: after the DATA command ("data"), after the whole message, which is
saved ("end"), or at QUIT after the message was taken ("quit").
"""
import asyncio
import os
import signal
import ssl
import sys
import threading
import warnings

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult


class LoggingSMTP(SMTP):
    """Writes each command line of interest before handling it as usual."""

    commands_file = None
    lock = threading.Lock()

    def log(self, verb, arg):
        with self.lock, open(self.commands_file, "a") as out:
            out.write(verb + ("" if arg is None else " " + arg) + "\n")


def _logged(verb):
    """The server's own handler of verb, with the command line written first."""

    async def handler(self, arg):
        self.log(verb, arg)
        return await getattr(super(LoggingSMTP, self), "smtp_" + verb)(arg)

    return handler


for _verb in ("HELO", "EHLO", "STARTTLS", "AUTH", "MAIL", "RCPT", "DATA", "QUIT"):
    setattr(LoggingSMTP, "smtp_" + _verb, _logged(_verb))


def _stalled(verb):
    """A handler of verb that logs the command and never answers."""

    async def handler(self, arg):
        self.log(verb, arg)
        await asyncio.sleep(3600)

    return handler


class LoggingController(Controller):
    def factory(self):
        return LoggingSMTP(self.handler, **self.SMTP_kwargs)


class Saver:
    def __init__(self, outdir, stall_at_end=False):
        self.outdir = outdir
        self.stall_at_end = stall_at_end
        self.count = 0
        self.lock = threading.Lock()

    async def handle_DATA(self, server, session, envelope):
        with self.lock:
            self.count += 1
            n = self.count
        base = os.path.join(self.outdir, "msg_%d" % n)
        user = session.authenticated and getattr(session, "auth_data", None)
        login = user.login.decode() if user is not None and hasattr(user, "login") else ""
        with open(base + ".env.tmp", "w") as env:
            env.write("from=%s\n" % envelope.mail_from)
            for rcpt in envelope.rcpt_tos:
                env.write("to=%s\n" % rcpt)
            env.write("login=%s\n" % login)
            env.write("tls=%s\n" % ("yes" if session.ssl else "no"))
        with open(base + ".eml.tmp", "wb") as eml:
            eml.write(envelope.original_content or envelope.content)
        os.rename(base + ".eml.tmp", base + ".eml")
        os.rename(base + ".env.tmp", base + ".env")
        if self.stall_at_end:
            await asyncio.sleep(3600)
        return "250 OK"


def main():
    warnings.simplefilter("ignore", DeprecationWarning)
    port = int(sys.argv[1])
    outdir = sys.argv[2]
    args = sys.argv[3:]
    kwargs = {}
    if "--tls" in args:
        i = args.index("--tls")
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args[i + 1], args[i + 2])
        kwargs["tls_context"] = context
        kwargs["require_starttls"] = True
    if "--auth" in args:
        i = args.index("--auth")
        user, password = args[i + 1].encode(), args[i + 2].encode()

        def authenticator(server, session, envelope, mechanism, auth_data):
            ok = auth_data.login == user and auth_data.password == password
            return AuthResult(success=ok, handled=False, auth_data=auth_data)

        kwargs["authenticator"] = authenticator
        kwargs["auth_required"] = True
        kwargs["auth_require_tls"] = True
    if "--auth-in-clear" in args:

        def anyone(server, session, envelope, mechanism, auth_data):
            return AuthResult(success=True, handled=False, auth_data=auth_data)

        kwargs["authenticator"] = anyone
        kwargs["auth_require_tls"] = False
    stall = args[args.index("--stall") + 1] if "--stall" in args else None
    if stall == "data":
        LoggingSMTP.smtp_DATA = _stalled("DATA")
    elif stall == "quit":
        LoggingSMTP.smtp_QUIT = _stalled("QUIT")
    LoggingSMTP.commands_file = os.path.join(outdir, "commands")
    open(LoggingSMTP.commands_file, "w").close()
    controller = LoggingController(Saver(outdir, stall == "end"), hostname="127.0.0.1", port=port, **kwargs)
    controller.start()
    open(os.path.join(outdir, "ready"), "w").close()
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *a: stop.set())
    stop.wait()
    controller.stop()


if __name__ == "__main__":
    main()
