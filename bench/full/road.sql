-- A colour and a decoration of the beehive won before the road starts, as the workshop road has them.
CREATE TABLE user_default (key TEXT PRIMARY KEY NOT NULL, value);
INSERT INTO user_default VALUES ('kItemManagerFirstInstallInitKey', 1), ('sound', 1),
  ('Work/color/2.png', 1), ('Work/extras/1.png', 1);
