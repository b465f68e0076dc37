-- The Gmail connections join the company's audit trail: who connected which Gmail account, and when
-- it was replaced or disconnected, under the user's profile. The tokens never reach the trail in the
-- clear (their names mark them secret, so the trail stores the redaction marker). The access token
-- and its expiry change with every token refresh, without anyone acting: noise, not history; a new
-- consent still shows as a changed (redacted) refresh token.
SELECT app.enable_audit_trail('public.gmail_connections', entity_type => 'gmail_connection', feature => 'profile',
                              label_column => 'email', parent_entity_type => 'profile', parent_column => 'user_id',
                              ignored_columns => ARRAY['access_token', 'expires_at']);
