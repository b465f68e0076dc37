-- The bell's feed read every uncleared notification of the user to order them and count the unread
-- ones: a user of a busy company holds up to 90 days of geofence alerts (100,000 rows and more).
-- Now each source gives only its first rows of the page (the page is the first p_limit of the
-- merged order, so no row past them can appear), and the unread ones are counted up to 100: the
-- bell shows "99+" from 100 on, so the count it shows is the same.

-- The user's newest uncleared notifications of any kind, for the last source's page.
CREATE INDEX IF NOT EXISTS notifications_recipient_newest_idx
    ON public.notifications (recipient_user_id, company_id, occurred_at DESC, item_id) WHERE cleared_at IS NULL;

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
    (SELECT n.item_id, n.kind, n.data, n.occurred_at, 1 AS grp FROM public.notifications n
     WHERE n.recipient_user_id = me AND n.company_id = company AND n.kind = 'predictive_eta_late' AND n.cleared_at IS NULL
     ORDER BY n.occurred_at DESC, n.item_id LIMIT least(20, p_limit))
    UNION ALL
    (SELECT n.item_id, n.kind, n.data, n.occurred_at, 2 FROM public.notifications n
     WHERE n.recipient_user_id = me AND n.company_id = company AND n.kind = 'tacho_compliance' AND n.cleared_at IS NULL
     ORDER BY n.occurred_at DESC, n.item_id LIMIT least(20, p_limit))
    UNION ALL
    (SELECT n.item_id, n.kind, n.data, n.occurred_at, 3 FROM public.notifications n
     WHERE n.recipient_user_id = me AND n.company_id = company AND n.kind = 'tacho_sync' AND n.cleared_at IS NULL
       AND n.occurred_at >= app.now() - interval '24 hours'
     ORDER BY n.occurred_at DESC, n.item_id LIMIT p_limit)
    UNION ALL
    (SELECT n.item_id, n.kind, n.data, n.occurred_at, 4 FROM public.notifications n
     WHERE n.recipient_user_id = me AND n.company_id = company AND n.cleared_at IS NULL
       AND n.kind NOT IN ('predictive_eta_late', 'tacho_compliance', 'tacho_sync')
     ORDER BY n.occurred_at DESC, n.item_id LIMIT p_limit)
  ), marked AS (
    SELECT m.*, EXISTS (SELECT 1 FROM public.notification_reads r
                        WHERE r.company_id = company AND r.user_id = me AND r.item_id = m.item_id) AS read,
           row_number() OVER (ORDER BY m.grp, m.occurred_at DESC, m.item_id) AS position
    FROM merged m
  ), counted AS (
    -- What the whole merged list holds: 20 of each of the first two sources, every run of the last
    -- 24 hours and every other item.
    (SELECT n.item_id FROM public.notifications n
     WHERE n.recipient_user_id = me AND n.company_id = company AND n.kind = 'predictive_eta_late' AND n.cleared_at IS NULL
     ORDER BY n.occurred_at DESC, n.item_id LIMIT 20)
    UNION ALL
    (SELECT n.item_id FROM public.notifications n
     WHERE n.recipient_user_id = me AND n.company_id = company AND n.kind = 'tacho_compliance' AND n.cleared_at IS NULL
     ORDER BY n.occurred_at DESC, n.item_id LIMIT 20)
    UNION ALL
    SELECT n.item_id FROM public.notifications n
    WHERE n.recipient_user_id = me AND n.company_id = company AND n.cleared_at IS NULL
      AND (n.kind NOT IN ('predictive_eta_late', 'tacho_compliance', 'tacho_sync')
           OR (n.kind = 'tacho_sync' AND n.occurred_at >= app.now() - interval '24 hours'))
  )
  SELECT jsonb_build_object(
    'items', coalesce((SELECT jsonb_agg(jsonb_build_object(
                 'id', k.item_id, 'item_id', k.item_id, 'kind', k.kind, 'data', k.data,
                 'occurred_at', to_char(k.occurred_at AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
                 'read', k.read) ORDER BY k.position)
               FROM marked k WHERE k.position <= p_limit), '[]'::jsonb),
    'unread_count', (SELECT count(*) FROM (
                       SELECT 1 FROM counted c
                       WHERE NOT EXISTS (SELECT 1 FROM public.notification_reads r
                                         WHERE r.company_id = company AND r.user_id = me AND r.item_id = c.item_id)
                       LIMIT 100) unread),
    'read_local_ids', coalesce((SELECT jsonb_agg(DISTINCT r.item_id) FROM public.notification_reads r
                                WHERE r.company_id = company AND r.user_id = me
                                  AND r.item_id = ANY (coalesce(p_local_item_ids, '{}'::text[]))), '[]'::jsonb))
  INTO result;
  RETURN result;
END
$$;
REVOKE ALL ON FUNCTION public.get_notification_feed(integer, text[]) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_notification_feed(integer, text[]) TO authenticated;
