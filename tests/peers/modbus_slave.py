#!/usr/bin/python3
"""A Modbus slave on a serial device, for the end-to-end tests.

Serves holding registers and coils with values given on the command line,
speaks RTU or ASCII framing, and prints every write it receives as one line
("hr ADDRESS VALUE" or "coil ADDRESS VALUE") so a test can see what arrived.
Prints "ready" once it listens. Run with Debian's python3 (pymodbus 3).
"""
import argparse
import asyncio
import logging
import os
import sys


from pymodbus.datastore import (ModbusSequentialDataBlock, ModbusServerContext,
                                ModbusSlaveContext)
from pymodbus.server import StartAsyncSerialServer
from pymodbus.transaction import ModbusAsciiFramer, ModbusRtuFramer


class LoggedBlock(ModbusSequentialDataBlock):
    """A data block that reports writes from the master."""

    def __init__(self, kind, values):
        super().__init__(0, values)
        self.kind = kind
        self.serving = False

    def setValues(self, address, values):  # noqa: N802 (pymodbus' name)
        super().setValues(address, values)
        if self.serving:
            # The slave context adds 1 to every address (not zero mode).
            for i, v in enumerate(values):
                print(f"{self.kind} {address - 1 + i} {int(v)}", flush=True)


def pairs(text):
    out = {}
    for item in filter(None, (text or "").split(",")):
        k, v = item.split("=")
        out[int(k, 0)] = int(v, 0)
    return out


async def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", required=True)
    ap.add_argument("--framer", choices=["rtu", "ascii"], default="rtu")
    ap.add_argument("--unit", type=int, default=1)
    ap.add_argument("--baud", type=int, default=9600)
    ap.add_argument("--parity", default="N")
    ap.add_argument("--hr", help="holding registers, e.g. 0=1234,5=7")
    ap.add_argument("--coils", help="coils, e.g. 0=1,3=1")
    a = ap.parse_args()

    size = 1000
    hr = [0] * (size + 1)
    for k, v in pairs(a.hr).items():
        hr[k + 1] = v & 0xFFFF
    co = [0] * (size + 1)
    for k, v in pairs(a.coils).items():
        co[k + 1] = 1 if v else 0
    hr_block = LoggedBlock("hr", hr)
    co_block = LoggedBlock("coil", co)
    slave = ModbusSlaveContext(di=ModbusSequentialDataBlock(0, [0] * (size + 1)),
                               co=co_block, hr=hr_block,
                               ir=ModbusSequentialDataBlock(0, list(hr)))
    context = ModbusServerContext(slaves={a.unit: slave}, single=False)
    framer = ModbusRtuFramer if a.framer == "rtu" else ModbusAsciiFramer

    async def serve(parity):
        server = await StartAsyncSerialServer(context=context, framer=framer, port=a.port,
                                              baudrate=a.baud, parity=parity, bytesize=8,
                                              stopbits=1, timeout=0.05, defer_start=True,
                                              ignore_missing_slaves=True)
        await server.start()
        return server

    server = await serve(a.parity)
    # A pseudo-terminal (socat) may refuse parity; it carries bytes, not bits
    # on a wire, so there the slave runs without.
    if server.transport is None and a.parity != "N" and os.path.realpath(a.port).startswith("/dev/pts/"):
        server = await serve("N")
    if server.transport is None:
        print(f"cannot open {a.port}", file=sys.stderr, flush=True)
        sys.exit(1)
    hr_block.serving = co_block.serving = True
    print("ready", flush=True)
    await server.serve_forever() if hasattr(server, "serve_forever") else asyncio.Event().wait()


if __name__ == "__main__":
    logging.basicConfig(level=logging.ERROR, stream=sys.stderr)
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        pass
