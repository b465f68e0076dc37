-- The bell's unread count looked up a read mark for every uncleared notification of the user until
-- it had found 100 unread ones: with all of a busy user's 100,000 rows read it looked up every one.
-- Each notification now carries whether its recipient has read it, kept in step with the read marks
-- by triggers, and the unread ones of the uncapped sources have an index of their own: the count
-- reads at most the newest 20 of each capped source, the tachograph runs of the last day and 100
-- entries of that index, whatever has been read.

ALTER TABLE public.notifications ADD COLUMN IF NOT EXISTS is_read boolean NOT NULL DEFAULT false;

UPDATE public.notifications n SET is_read = true
FROM public.notification_reads r
WHERE r.company_id = n.company_id AND r.user_id = n.recipient_user_id AND r.item_id = n.item_id AND NOT n.is_read;

-- A row raised for an item its recipient has read already (raised again after its row went) is read.
CREATE OR REPLACE FUNCTION app.notification_read_on_raise() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  NEW.is_read := EXISTS (SELECT 1 FROM public.notification_reads r
                         WHERE r.company_id = NEW.company_id AND r.user_id = NEW.recipient_user_id
                           AND r.item_id = NEW.item_id);
  RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION app.notification_read_on_raise() FROM PUBLIC;

DROP TRIGGER IF EXISTS notifications_read_on_raise ON public.notifications;
CREATE TRIGGER notifications_read_on_raise BEFORE INSERT ON public.notifications
    FOR EACH ROW EXECUTE FUNCTION app.notification_read_on_raise();

-- Marks written make their rows read; marks removed (pruned, or gone with their user or company)
-- make the rows that stay unread again.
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

-- The user's unread uncleared items of the sources the feed does not cap, for the unread count,
-- newest first: the count asks for them in this order, so that no plan reads the whole table
-- however stale the statistics of the flag are (a sequential scan would have to sort every match).
CREATE INDEX IF NOT EXISTS notifications_unread_uncapped_idx
    ON public.notifications (recipient_user_id, company_id, occurred_at DESC)
    WHERE cleared_at IS NULL AND NOT is_read AND kind NOT IN ('predictive_eta_late', 'tacho_compliance', 'tacho_sync');

CREATE OR REPLACE FUNCTION public.get_notification_feed(p_limit integer DEFAULT 50,
    p_local_item_ids text[] DEFAULT NULL) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_notification_member();
  me uuid := auth.uid();
  result jsonb;
BEGIN
  IF p_limit IS NULL OR p_limit NOT BETWEEN 1 AND 200 THEN
    RAISE EXCEPTION 'The feed shows 1 to 200 items' USING ERRCODE = '22023';
  END IF;
  PERFORM app.check_notification_item_ids(p_local_item_ids);
  WITH merged AS (
    -- Each source gives only its first rows of the page: the page is the first p_limit of the
    -- merged order, so no row past them can appear.
    (SELECT n.item_id, n.kind, n.data, n.occurred_at, n.is_read, 1 AS grp FROM public.notifications n
     WHERE n.recipient_user_id = me AND n.company_id = company AND n.kind = 'predictive_eta_late' AND n.cleared_at IS NULL
     ORDER BY n.occurred_at DESC, n.item_id LIMIT least(20, p_limit))
    UNION ALL
    (SELECT n.item_id, n.kind, n.data, n.occurred_at, n.is_read, 2 FROM public.notifications n
     WHERE n.recipient_user_id = me AND n.company_id = company AND n.kind = 'tacho_compliance' AND n.cleared_at IS NULL
     ORDER BY n.occurred_at DESC, n.item_id LIMIT least(20, p_limit))
    UNION ALL
    (SELECT n.item_id, n.kind, n.data, n.occurred_at, n.is_read, 3 FROM public.notifications n
     WHERE n.recipient_user_id = me AND n.company_id = company AND n.kind = 'tacho_sync' AND n.cleared_at IS NULL
       AND n.occurred_at >= app.now() - interval '24 hours'
     ORDER BY n.occurred_at DESC, n.item_id LIMIT p_limit)
    UNION ALL
    (SELECT n.item_id, n.kind, n.data, n.occurred_at, n.is_read, 4 FROM public.notifications n
     WHERE n.recipient_user_id = me AND n.company_id = company AND n.cleared_at IS NULL
       AND n.kind NOT IN ('predictive_eta_late', 'tacho_compliance', 'tacho_sync')
     ORDER BY n.occurred_at DESC, n.item_id LIMIT p_limit)
  ), ordered AS (
    SELECT m.*, row_number() OVER (ORDER BY m.grp, m.occurred_at DESC, m.item_id) AS position
    FROM merged m
  ), unread AS (
    -- The unread ones of what the whole merged list holds: of the newest 20 of each of the first
    -- two sources, of the runs of the last 24 hours and of every other item.
    SELECT 1 FROM (
      (SELECT n.is_read FROM public.notifications n
       WHERE n.recipient_user_id = me AND n.company_id = company AND n.kind = 'predictive_eta_late' AND n.cleared_at IS NULL
       ORDER BY n.occurred_at DESC, n.item_id LIMIT 20)
      UNION ALL
      (SELECT n.is_read FROM public.notifications n
       WHERE n.recipient_user_id = me AND n.company_id = company AND n.kind = 'tacho_compliance' AND n.cleared_at IS NULL
       ORDER BY n.occurred_at DESC, n.item_id LIMIT 20)
    ) capped
    WHERE NOT capped.is_read
    UNION ALL
    SELECT 1 FROM public.notifications n
    WHERE n.recipient_user_id = me AND n.company_id = company AND n.kind = 'tacho_sync' AND n.cleared_at IS NULL
      AND n.occurred_at >= app.now() - interval '24 hours' AND NOT n.is_read
    UNION ALL
    (SELECT 1 FROM public.notifications n
     WHERE n.recipient_user_id = me AND n.company_id = company AND n.cleared_at IS NULL AND NOT n.is_read
       AND n.kind NOT IN ('predictive_eta_late', 'tacho_compliance', 'tacho_sync')
     ORDER BY n.occurred_at DESC LIMIT 100)
  )
  SELECT jsonb_build_object(
    'items', coalesce((SELECT jsonb_agg(jsonb_build_object(
                 'id', k.item_id, 'item_id', k.item_id, 'kind', k.kind, 'data', k.data,
                 'occurred_at', to_char(k.occurred_at AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
                 'read', k.is_read) ORDER BY k.position)
               FROM ordered k WHERE k.position <= p_limit), '[]'::jsonb),
    -- Up to 100: the bell shows "99+" from there.
    'unread_count', (SELECT count(*) FROM (SELECT 1 FROM unread LIMIT 100) counted),
    'read_local_ids', coalesce((SELECT jsonb_agg(DISTINCT r.item_id) FROM public.notification_reads r
                                WHERE r.company_id = company AND r.user_id = me
                                  AND r.item_id = ANY (coalesce(p_local_item_ids, '{}'::text[]))), '[]'::jsonb))
  INTO result;
  RETURN result;
END
$$;
REVOKE ALL ON FUNCTION public.get_notification_feed(integer, text[]) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_notification_feed(integer, text[]) TO authenticated;
