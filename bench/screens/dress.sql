-- Four pieces won before the dress room opens (hat 2, body 3, scarf 2, skirt 1).
CREATE TABLE user_default (key TEXT PRIMARY KEY NOT NULL, value);
INSERT INTO user_default VALUES ('kItemManagerFirstInstallInitKey', 1), ('sound', 1),
  ('Dress/maozi/2.png', 1), ('Dress/shenti/3.png', 1), ('Dress/weijin/2.png', 1), ('Dress/qunzi/1.png', 1);
