-- A journal as the first version of the program left it (schema version 1, no receipt states),
-- written here as plain SQL for the sqlite3 tool: two receipts, one printed again.
CREATE TABLE journal_meta (key TEXT NOT NULL DEFAULT '' PRIMARY KEY, value TEXT NOT NULL DEFAULT '');
CREATE TABLE receipts (id TEXT NOT NULL DEFAULT '' PRIMARY KEY, fingerprint TEXT NOT NULL DEFAULT '' UNIQUE, invoice_date TEXT NOT NULL DEFAULT '', category TEXT NOT NULL DEFAULT '', number TEXT NOT NULL DEFAULT '', customer TEXT NOT NULL DEFAULT '', address TEXT NOT NULL DEFAULT '', capitals TEXT NOT NULL DEFAULT '', issuer TEXT NOT NULL DEFAULT '', payee TEXT NOT NULL DEFAULT '', remark TEXT NOT NULL DEFAULT '', total TEXT NOT NULL DEFAULT '', total_value REAL NOT NULL DEFAULT 0, printed_at TEXT NOT NULL DEFAULT '', host TEXT NOT NULL DEFAULT '', user_name TEXT NOT NULL DEFAULT '', search_text TEXT NOT NULL DEFAULT '');
CREATE TABLE receipt_lines (receipt_id TEXT NOT NULL DEFAULT '', line_no INTEGER NOT NULL, item TEXT NOT NULL DEFAULT '', unit TEXT NOT NULL DEFAULT '', quantity TEXT NOT NULL DEFAULT '', price TEXT NOT NULL DEFAULT '', amount TEXT NOT NULL DEFAULT '', PRIMARY KEY (receipt_id, line_no));
CREATE TABLE reprints (id TEXT NOT NULL DEFAULT '' PRIMARY KEY, receipt_id TEXT NOT NULL DEFAULT '', printed_at TEXT NOT NULL DEFAULT '', host TEXT NOT NULL DEFAULT '', user_name TEXT NOT NULL DEFAULT '');
CREATE TABLE customers (name TEXT NOT NULL DEFAULT '' PRIMARY KEY, address TEXT NOT NULL DEFAULT '', last_used TEXT NOT NULL DEFAULT '');
CREATE TABLE items (name TEXT NOT NULL DEFAULT '' PRIMARY KEY, unit TEXT NOT NULL DEFAULT '', price TEXT NOT NULL DEFAULT '', last_used TEXT NOT NULL DEFAULT '');
CREATE TABLE number_claims (number TEXT NOT NULL DEFAULT '' PRIMARY KEY, seat TEXT NOT NULL DEFAULT '', claimed_at TEXT NOT NULL DEFAULT '');
CREATE INDEX receipts_printed ON receipts (printed_at, id);
CREATE INDEX receipts_date ON receipts (invoice_date);
CREATE INDEX receipts_number ON receipts (number);
CREATE INDEX reprints_receipt ON reprints (receipt_id);
INSERT INTO journal_meta VALUES ('schema_version', '1');
INSERT INTO receipts VALUES ('0b0e3c1a-5a8e-4d0c-9a51-5d3f7f0a0001', 'f1', '2026-12-01', '', '000123', '张三', '', '伍佰捌拾圆整', '', '', '', '580', 580, '2026-12-01T01:00:00.000Z', 'desk', 'clerk', '张三' || char(10) || '000123' || char(10) || char(10) || '纸');
INSERT INTO receipts VALUES ('0b0e3c1a-5a8e-4d0c-9a51-5d3f7f0a0002', 'f2', '2026-12-02', '', '000124', '李四', '', '壹佰贰拾肆圆伍角', '', '', '', '124.5', 124.5, '2026-12-02T01:00:00.000Z', 'desk', 'clerk', '李四' || char(10) || '000124' || char(10) || char(10) || '笔');
INSERT INTO receipt_lines VALUES ('0b0e3c1a-5a8e-4d0c-9a51-5d3f7f0a0001', 1, '纸', '包', '2', '290', '580');
INSERT INTO receipt_lines VALUES ('0b0e3c1a-5a8e-4d0c-9a51-5d3f7f0a0002', 1, '笔', '支', '1', '124.5', '124.5');
INSERT INTO reprints VALUES ('0b0e3c1a-5a8e-4d0c-9a51-5d3f7f0a0003', '0b0e3c1a-5a8e-4d0c-9a51-5d3f7f0a0001', '2026-12-03T01:00:00.000Z', 'desk', 'clerk');
