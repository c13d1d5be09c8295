#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets from the repository's example files, and the deep
nesting regression input. Run from anywhere; rewrites tests/fuzz/corpus/ and the generated
regression file."""
import json
import pathlib

root = pathlib.Path(__file__).resolve().parents[2]
corpus = root / "tests" / "fuzz" / "corpus"
regressions = root / "tests" / "fuzz" / "regressions"


def put(target, name, data):
    path = corpus / target / name
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data if isinstance(data, bytes) else data.encode("utf-8"))


def compact(value):
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"))


contexts = {p.stem: json.loads(p.read_text("utf-8")) for p in sorted((root / "assets" / "contexts").glob("*.json"))}
terminal = contexts["open_order"].get("terminalId", "7d3f1c2a-5b8e-4f61-9a0d-2c4e6b8a1f30")

# Contexts as sent, and inside the broker's create_task messages.
for name in ("idle", "no_order", "open_order", "payment", "closed_order"):
    put("app_context", name + ".json", compact(contexts[name]))
put("app_context", "exact_numbers.json",
    '{"roundingRule":"Up","order":{"orderItems":[{"itemType":1,"primary":{"name":"x","quantity":1.000,'
    '"price":12345678901234567890.125,"cost":1e-7}}]}}')
for name in ("idle", "open_order", "payment"):
    put("rabbit_message", "create_task_" + name + ".json", compact({
        "method": "create_task",
        "data": {"id": "task-1", "terminal_id": terminal, "component_key": "guest_screen",
                 "relative_expiration": 60, "method": "gs_update_context", "payload": contexts[name],
                 "created_at": "2024-05-01T12:00:00.123+03:00"}}))
put("rabbit_message", "update_config.json", compact({
    "method": "update_config",
    "data": {"terminal_id": terminal, "key": "guest_screen",
             "data": {"session_timeout_minutes": 15, "settings_pin": "1234"}}}))
put("rabbit_message", "unknown_method.json", '{"method":"ping","data":[1,2.50,null]}')

# Backend answers, shaped as the fake backend gives them, and error bodies.
put("backend_answers", "connect.json", compact({
    "id": "c0ffee", "number": 7,
    "rabbit_mq_config": {"user": "u", "password": "p", "vhost": "/", "host": "127.0.0.1", "port": "5672"},
    "config": {"data": {"session_timeout_minutes": 10, "settings_pin": "0000"}},
    "attributes": [{"key": "version", "value": "0.1.0"}], "tasks": []}))
put("backend_answers", "task.json", compact({
    "id": "t1", "terminal_id": terminal, "component_key": "guest_screen", "relative_expiration": 60,
    "method": "guest_screen_subscribe", "payload": None, "status": 3, "result": contexts["no_order"],
    "updated_at": "2024-05-01T12:00:00Z", "created_at": "2024-05-01T12:00:00Z"}))
put("backend_answers", "payload.json", compact({
    "seconds_left": 300,
    "payload": {"connection": {"terminal_id": terminal, "component_name": "guest_screen"},
                "terminal_info": {"terminal": {"id": "1", "name": "Касса 1"},
                                  "terminal_group": {"id": "2", "name": "Зал"},
                                  "restaurant": {"name": "Очаг", "company_name": "ООО", "address": "ул. 1"}}}}))
put("backend_answers", "token.json", compact({
    "access_token": "a", "expires_in": 300, "refresh_expires_in": 1800, "refresh_token": "r",
    "token_type": "Bearer", "not-before-policy": 0, "session_state": "s", "scope": "profile email"}))
put("backend_answers", "error_detail.json", '{"detail":"Not authenticated"}')
put("backend_answers", "error_code.json", '{"error":"invalid_grant","error_code":17}')
put("backend_answers", "error_text.txt", "<html>502 Bad Gateway</html>")

# Brand documents: the packaged build configuration and designs with presets and replacements.
put("build_config", "build_config.json", (root / "assets" / "build_config.json").read_bytes())
style = {"size": 20, "letter_spacing": 2, "height": 1.2, "font_family": "fonts/Roboto-Regular.ttf", "weight": 500}
put("build_config", "design.json", compact({
    "preset": "classic", "color_theme": "dark",
    "color_styles": {"general": "#010203", "plain_2": "ff040506"}, "font_styles": {"title": style},
    "design_config_classic": {"languages": {"ru": {"medium": style}}}, "rounded_card": "1 2.5",
    "api_key": "secret"}))
put("build_config", "localized.json", compact({
    "general_config": {"title": "t", "config": {"preset": "modern"}},
    "localizations": [{"name": "ru", "server_url": "https://example.com", "config": {"preset": "basic"},
                       "associated_domains": ["a"], "brands": [{"name": "b", "config": {}}]}],
    "texts_model": {"hello": {"ru": "Привет"}}}))

# Translation tables.
put("translations", "translate.txt", (root / "assets" / "translate.txt").read_bytes())
put("translations", "table.txt", "Ключ\tru\ten\nhello\tПривет\tHello\nbye\tПока\tBye\n")
put("translations", "crlf.txt", "Ключ\tRU\tEn \r\nhello\tПривет\tHello\r\nsolo\r\n\r\nКлюч\tde\nx\ty\n")

# Settings files.
put("config_file", "example.json", (root / "guest_screen_config.example.json").read_bytes())
put("config_file", "wrong_types.json", '{"terminals_url":"ftp://x","settings_pin":12,"loki_url":null}')

# Stored values: protected.json, a NUL, preferences.ini.
put("stored_values", "empty_store.bin", b'{}\x00[General]\nServiceZorvanDebug.keyUseDefaultConfig=true\n')
put("stored_values", "sealed_values.bin",
    b'{"ServiceAuth.keyStorageAuthData":"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",'
    b'"ServiceTerminals.keyStorage":7}\x00[General]\nServicePayloads.keyPayload="{\\"seconds_left\\":1}"\n')
put("stored_values", "damaged.bin", b'{"ServiceAuth.keyStorageAuthData":"!!"')

# Promotion and dish names (first byte: line limit and letter case).
put("rich_text", "code_and_colour.txt", "\x02!code!SALE10!code! Second pizza @GENERAL@free@GENERAL@")
put("rich_text", "hide.txt", "\x81A !hide!x!hide! B !HIDE!y!hide! C\\nnext line")
put("rich_text", "nested.txt", "\x00  !code!!code!Half @GENERAL_V2@price @GENERAL@now@GENERAL@@GENERAL_V2@")
put("rich_text", "dish.txt", "\x03Пицца 2 990 ₽ и 1 200 ₽")

# Barcodes (first byte: kind index in the target's list).
put("barcode", "code128.bin", b"\x00ORDER-12345")
put("barcode", "ean13.bin", b"\x01460123456789")
put("barcode", "upce.bin", b"\x030123456")
put("barcode", "code39.bin", b"\x07ABC-123")
put("barcode", "qr.bin", "\x08https://example.com/order/42?x=Привет".encode("utf-8"))

# A context whose field holds tens of thousands of nested lists: it overflowed the stack of the
# display before nesting was bounded.
depth = 50000
message = ('{"method":"create_task","data":{"id":"t","terminal_id":"' + terminal +
           '","component_key":"guest_screen","method":"gs_update_context","payload":{"terminalId":"' +
           terminal + '","greetingText":' + "[" * depth + "]" * depth + "}}}")
path = regressions / "rabbit_message" / "deep_nesting_in_context.json"
path.parent.mkdir(parents=True, exist_ok=True)
path.write_text(message, "utf-8")
