/* A Modbus RTU slave on a serial device built on libmodbus, the second,
 * independent peer of the end-to-end tests. Usage:
 *   modbus_slave_lm PORT UNIT BAUD [ADDR=VALUE ...]
 * sets holding registers (and, for ADDR prefixed with 'c', coils), prints
 * "ready" and then one line per write it receives ("hr A V", "coil A V"). */
#include <modbus.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kRegisters = 1000 };

static void report_writes(const uint8_t* req, int len, int header, const modbus_mapping_t* map) {
  if (len < header + 5) return;
  const uint8_t* p = req + header;
  int function = p[0];
  int start = (p[1] << 8) | p[2];
  switch (function) {
    case 5:
      if (start < kRegisters) printf("coil %d %d\n", start, map->tab_bits[start]);
      break;
    case 6:
      if (start < kRegisters) printf("hr %d %d\n", start, map->tab_registers[start]);
      break;
    case 15:
    case 16: {
      int count = (p[3] << 8) | p[4];
      for (int i = 0; i < count && start + i < kRegisters; ++i) {
        if (function == 15)
          printf("coil %d %d\n", start + i, map->tab_bits[start + i]);
        else
          printf("hr %d %d\n", start + i, map->tab_registers[start + i]);
      }
      break;
    }
    default:
      break;
  }
  fflush(stdout);
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s PORT UNIT BAUD [ADDR=VALUE|cADDR=VALUE ...]\n", argv[0]);
    return 2;
  }
  modbus_t* ctx = modbus_new_rtu(argv[1], atoi(argv[3]), 'N', 8, 1);
  if (!ctx) {
    fprintf(stderr, "modbus_new_rtu: %s\n", modbus_strerror(errno));
    return 1;
  }
  modbus_set_slave(ctx, atoi(argv[2]));
  modbus_mapping_t* map = modbus_mapping_new(kRegisters, kRegisters, kRegisters, kRegisters);
  if (!map) return 1;
  for (int i = 4; i < argc; ++i) {
    const char* item = argv[i];
    int coil = item[0] == 'c';
    int addr = 0, value = 0;
    if (sscanf(item + coil, "%i=%i", &addr, &value) != 2 || addr < 0 || addr >= kRegisters) {
      fprintf(stderr, "bad item %s\n", item);
      return 2;
    }
    if (coil)
      map->tab_bits[addr] = value ? 1 : 0;
    else
      map->tab_registers[addr] = map->tab_input_registers[addr] = (uint16_t)value;
  }
  if (modbus_connect(ctx) == -1) {
    fprintf(stderr, "connect %s: %s\n", argv[1], modbus_strerror(errno));
    return 1;
  }
  printf("ready\n");
  fflush(stdout);
  const int header = modbus_get_header_length(ctx);
  for (;;) {
    uint8_t req[MODBUS_RTU_MAX_ADU_LENGTH];
    int len = modbus_receive(ctx, req);
    if (len == 0) continue; /* a request for another station */
    if (len < 0) {
      if (errno == EMBBADCRC || errno == EMBBADDATA || errno == ETIMEDOUT) continue;
      if (errno == EMBBADSLAVE) continue;
      break;
    }
    modbus_reply(ctx, req, len, map);
    report_writes(req, len, header, map);
  }
  modbus_mapping_free(map);
  modbus_close(ctx);
  modbus_free(ctx);
  return 0;
}
