-- One trigger function keeps the notifications' read state for marks written and removed alike:
-- marks written make their rows read, marks removed (pruned, or gone with their user or company)
-- make the rows that stay unread again. A database whose 5700 made a function for each (its first
-- form) gets the one function here and loses the two; on the others this sets the same again.
CREATE OR REPLACE FUNCTION app.notification_reads_changed() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  now_read boolean := TG_OP = 'INSERT';
BEGIN
  UPDATE public.notifications n SET is_read = now_read
  FROM changed m
  WHERE n.company_id = m.company_id AND n.recipient_user_id = m.user_id AND n.item_id = m.item_id
    AND n.is_read <> now_read;
  RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION app.notification_reads_changed() FROM PUBLIC;

DROP TRIGGER IF EXISTS notification_reads_marked ON public.notification_reads;
CREATE TRIGGER notification_reads_marked AFTER INSERT ON public.notification_reads
    REFERENCING NEW TABLE AS changed
    FOR EACH STATEMENT EXECUTE FUNCTION app.notification_reads_changed();
DROP TRIGGER IF EXISTS notification_reads_unmarked ON public.notification_reads;
CREATE TRIGGER notification_reads_unmarked AFTER DELETE ON public.notification_reads
    REFERENCING OLD TABLE AS changed
    FOR EACH STATEMENT EXECUTE FUNCTION app.notification_reads_changed();

DROP FUNCTION IF EXISTS app.notification_reads_marked();
DROP FUNCTION IF EXISTS app.notification_reads_unmarked();
