-- The text of 5700 changed after databases had run it: some made a trigger function for marks
-- written and one for marks removed, the others the one function for both. 5740 left every one of
-- them with the one function behind both triggers; the two per-direction functions, unused since,
-- go here on a database that still holds them.
DROP FUNCTION IF EXISTS app.notification_reads_marked();
DROP FUNCTION IF EXISTS app.notification_reads_unmarked();
